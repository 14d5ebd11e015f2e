# FreeType for the web build, compiled from Debian's own source package (the same release and
# patches as the native libfreetype, so glyphs rasterise to the same pixels). Only the modules
# that render a TrueType font in grayscale are built: the font is embedded and always
# DejaVu Sans.
set(WEB_FREETYPE_SOURCE ${CMAKE_BINARY_DIR}/_deps/freetype)
if(NOT EXISTS ${WEB_FREETYPE_SOURCE}/include/ft2build.h)
  message(STATUS "Fetching Debian's freetype source package")
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/fetch_debian_source.sh freetype ${WEB_FREETYPE_SOURCE}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "could not fetch Debian's freetype source package "
                        "(needs apt-get and dpkg-source from dpkg-dev)")
  endif()
endif()

set(ft ${WEB_FREETYPE_SOURCE}/src)
add_library(freetype_web STATIC
  ${ft}/base/ftsystem.c
  ${ft}/base/ftinit.c
  ${ft}/base/ftdebug.c
  ${ft}/base/ftbase.c
  ${ft}/base/ftbitmap.c
  ${ft}/sfnt/sfnt.c
  ${ft}/truetype/truetype.c
  ${ft}/smooth/smooth.c)
target_include_directories(freetype_web SYSTEM PUBLIC ${WEB_FREETYPE_SOURCE}/include)
target_include_directories(freetype_web PRIVATE ${CMAKE_CURRENT_LIST_DIR}/freetype)
target_compile_definitions(freetype_web PRIVATE FT2_BUILD_LIBRARY
                                                "FT_CONFIG_MODULES_H=<ftmodule_web.h>"
                                                "FT_CONFIG_OPTIONS_H=<ftoption_web.h>")
target_compile_options(freetype_web PRIVATE -w)
add_library(Freetype::Freetype ALIAS freetype_web)
