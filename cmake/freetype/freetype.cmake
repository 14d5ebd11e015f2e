# FreeType for the builds that carry their own (the web and Windows builds), compiled from
# Debian's own source package: the same release and patches as the native libfreetype, so
# glyphs rasterise to the same pixels. Only the modules that render a TrueType font in
# grayscale are built: the font is embedded and always DejaVu Sans. Defines the static library
# freetype_embedded and Freetype::Freetype for it.
set(EMBEDDED_FREETYPE_SOURCE ${CMAKE_BINARY_DIR}/_deps/freetype)
if(NOT EXISTS ${EMBEDDED_FREETYPE_SOURCE}/include/ft2build.h)
  message(STATUS "Fetching Debian's freetype source package")
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../fetch_debian_source.sh freetype
            ${EMBEDDED_FREETYPE_SOURCE}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "could not fetch Debian's freetype source package "
                        "(needs apt-get and dpkg-source from dpkg-dev)")
  endif()
endif()

set(ft ${EMBEDDED_FREETYPE_SOURCE}/src)
# The rasteriser flattens curves by a DDA where the processor is x86-64 (with SSE2) or ARM64,
# by halving them elsewhere, WebAssembly among them; the two differ by a level of gray here
# and there once glyphs are some 50 pixels high (the page's density on a phone). Every build
# takes the DDA, in its plain C form, as the native library of every desktop and phone does,
# so that its glyphs stay the native ones at every size.
set(embedded_smooth ${CMAKE_BINARY_DIR}/_deps/freetype-smooth)
file(COPY ${ft}/smooth/ DESTINATION ${embedded_smooth})
file(READ ${ft}/smooth/ftgrays.c grays)
string(REPLACE "#else\n#  define BEZIER_USE_DDA  0\n#endif"
               "#else\n#  define BEZIER_USE_DDA  1\n#endif" dda_grays "${grays}")
if(dda_grays STREQUAL grays)
  message(FATAL_ERROR "ftgrays.c: no choice of BEZIER_USE_DDA found to make")
endif()
file(WRITE ${embedded_smooth}/ftgrays.c "${dda_grays}")
add_library(freetype_embedded STATIC
  ${ft}/base/ftsystem.c
  ${ft}/base/ftinit.c
  ${ft}/base/ftdebug.c
  ${ft}/base/ftbase.c
  ${ft}/base/ftbitmap.c
  ${ft}/sfnt/sfnt.c
  ${ft}/truetype/truetype.c
  ${embedded_smooth}/smooth.c)
target_include_directories(freetype_embedded SYSTEM PUBLIC ${EMBEDDED_FREETYPE_SOURCE}/include)
target_include_directories(freetype_embedded PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(freetype_embedded PRIVATE FT2_BUILD_LIBRARY
                                                     "FT_CONFIG_MODULES_H=<ftmodule_embedded.h>"
                                                     "FT_CONFIG_OPTIONS_H=<ftoption_embedded.h>")
target_compile_options(freetype_embedded PRIVATE -w)
add_library(Freetype::Freetype ALIAS freetype_embedded)
