# The Wayland protocol glue wayland-scanner generates from Debian's protocol descriptions, for
# the driver (client side) and for the tests' own compositor (server side).
#
# wayland_protocol_library(NAME [SERVER] XML...): a library of the code wayland-scanner makes
# from each protocol description, with its headers (NAME-client.h for NAME.xml, NAME-server.h
# with SERVER, for a compositor) on the include path. WAYLAND_PROTOCOLS_DIR names the folder of
# the descriptions wayland-protocols installs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET GLOBAL wayland-client wayland-cursor xkbcommon)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_PROTOCOLS_DIR OR NOT WAYLAND_SCANNER)
  message(FATAL_ERROR "wayland-protocols and wayland-scanner are needed (Debian: "
                      "wayland-protocols, libwayland-bin)")
endif()

function(wayland_protocol_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SERVER" "" "")
  set(side client)
  set(library PkgConfig::WAYLAND)
  if(arg_SERVER)
    # Only the tests' compositor serves the protocol: a build without tests needs no
    # wayland-server.
    if(NOT TARGET PkgConfig::WAYLAND_SERVER)
      pkg_check_modules(WAYLAND_SERVER REQUIRED IMPORTED_TARGET GLOBAL wayland-server)
    endif()
    set(side server)
    set(library PkgConfig::WAYLAND_SERVER)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(MAKE_DIRECTORY ${dir})
  set(sources)
  foreach(xml ${arg_UNPARSED_ARGUMENTS})
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${dir}/${name}-${side}.h ${dir}/${name}.c
      COMMAND ${WAYLAND_SCANNER} ${side}-header ${xml} ${dir}/${name}-${side}.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}.c
      DEPENDS ${xml}
      COMMENT "wayland-scanner ${name} (${side})")
    list(APPEND sources ${dir}/${name}.c ${dir}/${name}-${side}.h)
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${dir})
  target_link_libraries(${target} PUBLIC ${library})
endfunction()
