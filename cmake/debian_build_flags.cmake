# Debian's build flags, as a Debian package of the programs is built: dpkg-buildflags with every
# hardening feature (stack protector, fortified functions, read-only relocations bound at
# start-up, position-independent programs), its preprocessor flags folded into the compilers'.
# The source folder is "." and the build folder "build" in whatever the compiler writes down,
# so that two builds in two folders make the same programs to the byte.
# A build without them says so at configure time rather than make unhardened packages.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(debian_flags_default ON)
if(DEMOS_SANITIZE OR DEMOS_FUZZ)
  set(debian_flags_default OFF)
endif()
option(DEMOS_DEBIAN_BUILD_FLAGS "Compile and link with Debian's build flags (dpkg-buildflags)"
       ${debian_flags_default})

if(DEMOS_DEBIAN_BUILD_FLAGS)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "Debian's build flags need dpkg-buildflags: install dpkg-dev, or "
                        "configure with -DDEMOS_DEBIAN_BUILD_FLAGS=OFF")
  endif()
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all"
              "DEB_BUILD_PATH=${PROJECT_SOURCE_DIR}" ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE debian_${kind}
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  # The build folder may lie inside the source folder: its map comes last, which wins.
  set(build_folder_map "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
  string(APPEND CMAKE_C_FLAGS " ${debian_CPPFLAGS} ${debian_CFLAGS} ${build_folder_map}")
  string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${build_folder_map}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${debian_LDFLAGS}")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS " ${debian_LDFLAGS}")
endif()
