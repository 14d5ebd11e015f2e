# The Windows build's side (preset "windows", cross-compiled with MinGW-w64): FreeType compiled
# in, the build tools made for the build machine, GoogleTest compiled for Windows, and the test
# programs run under Wine.

include(${CMAKE_CURRENT_LIST_DIR}/../freetype/freetype.cmake)

# TWIRLY needs the Win32 display driver; AUTO builds it when the driver is there (looked at on
# every configure), else the build makes the two sorters alone.
set(DEMOS_WINDOWS_BUILD_TWIRLY AUTO CACHE STRING
    "Build TWIRLY for Windows: ON, OFF or AUTO (when the Win32 display driver is there)")
set_property(CACHE DEMOS_WINDOWS_BUILD_TWIRLY PROPERTY STRINGS AUTO ON OFF)
if(DEMOS_WINDOWS_BUILD_TWIRLY STREQUAL "AUTO")
  if(EXISTS ${PROJECT_SOURCE_DIR}/twirly/platform/driver/win32/win32_driver.h)
    set(DEMOS_WINDOWS_HAS_TWIRLY ON)
  else()
    set(DEMOS_WINDOWS_HAS_TWIRLY OFF)
  endif()
elseif(DEMOS_WINDOWS_BUILD_TWIRLY)
  set(DEMOS_WINDOWS_HAS_TWIRLY ON)
else()
  set(DEMOS_WINDOWS_HAS_TWIRLY OFF)
endif()
message(STATUS "TWIRLY for Windows: ${DEMOS_WINDOWS_HAS_TWIRLY}")

# Build tools (the resource compiler and the code page lister) are compiled for the build
# machine by a build of their own inside this one (host-tools/), and imported here under their
# own names, so that custom commands run them as they run the native build's.
include(ExternalProject)
set(DEMOS_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
set(host_tool_names pmrc cp850_repertoire)
set(host_tool_files ${DEMOS_HOST_TOOLS_DIR}/bin/pmrc ${DEMOS_HOST_TOOLS_DIR}/cp850_repertoire)
set(host_targets pmrc cp850_repertoire)
# The tests that drive the programs as a user does run on the build machine too, with the
# programs under Wine (see below).
set(host_test_args)
if(BUILD_TESTING)
  list(APPEND host_targets host_tests)
  set(host_test_args
      -DDEMOS_TARGET_STRSORT=${CMAKE_BINARY_DIR}/strsort/strsort.exe
      -DDEMOS_TARGET_NUMSORT=${CMAKE_BINARY_DIR}/numsort/numsort.exe
      -DDEMOS_TARGET_LAUNCHER=${CMAKE_BINARY_DIR}/wine/run.sh
      -DDEMOS_TARGET_LINE_END=CRLF)
endif()
list(TRANSFORM host_targets PREPEND "--target;" OUTPUT_VARIABLE host_build_targets)
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host_tools
  BINARY_DIR ${DEMOS_HOST_TOOLS_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
             -DDEMOS_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_TESTING=${BUILD_TESTING}
             ${host_test_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${DEMOS_HOST_TOOLS_DIR} ${host_build_targets}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${host_tool_files}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
foreach(tool file IN ZIP_LISTS host_tool_names host_tool_files)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${file})
  add_dependencies(${tool} host_tools)
endforeach()

if(BUILD_TESTING)
  # GoogleTest from Debian's source package (googletest), compiled with the cross compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
  target_sources(gtest_main INTERFACE ${CMAKE_CURRENT_LIST_DIR}/binary_test_output.cpp)

  # Windows programs run under Wine in a prefix of the build's own (wine/prefix), so that
  # nothing is made in the home folder, through wine/run.sh (wine_run.sh.in).
  find_program(WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_program(WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT WINE64 OR NOT WINESERVER)
    message(FATAL_ERROR "wine64 not found in /usr/lib/wine: install wine64, or configure with "
                        "-DBUILD_TESTING=OFF")
  endif()
  set(DEMOS_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine/run.sh
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine/run.sh)
  # The tests are listed when ctest runs them, not while building: the build needs no Wine.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  # The tests of the build machine's build, with the programs of this one under Wine.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
               ${CMAKE_CURRENT_LIST_DIR}/host_tests.cmake)
endif()
