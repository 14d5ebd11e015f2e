# The web build's toolchain side: emcc needs Debian's node modules (acorn, for its JavaScript
# optimiser) at link time, which the machine's node does not look for on its own.
find_path(WEB_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT WEB_NODE_MODULES)
  message(FATAL_ERROR "acorn not found for emcc: install Debian's node-acorn (emscripten depends on it)")
endif()
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${WEB_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${WEB_NODE_MODULES})

include(${CMAKE_CURRENT_LIST_DIR}/../freetype/freetype.cmake)
# Compiled for size: each visitor is sent it (7 KB less with gzip), and a first picture
# renders only the few dozen glyphs of its menus.
target_compile_options(freetype_embedded PRIVATE -Os)

# Build-time tools (the resource compiler) are compiled with emcc too and run under node,
# which CMake does for executables named in custom commands (CMAKE_CROSSCOMPILING_EMULATOR).
# They read and write real files, and report errors by exception.
function(web_host_tool tool)
  # Synchronous instantiation: the web-style fetch of the .wasm fails under recent node.
  target_link_options(${tool} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
                      -sALLOW_MEMORY_GROWTH=1 -fexceptions)
  foreach(target ${tool} ${ARGN})
    target_compile_options(${target} PRIVATE -fexceptions)
  endforeach()
endfunction()
