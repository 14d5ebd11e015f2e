# demos_man_page(PAGE): installs the manual page PAGE (e.g. strsort.1) compressed, as
# Debian's policy asks and man(1) reads everywhere, with the project's version and release
# date filled in for @PROJECT_VERSION@ and @DEMOS_RELEASE_DATE@.
# The Windows package has the readme instead.
function(demos_man_page page)
  if(WIN32)
    return()
  endif()
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/man/${name})
  configure_file(${page} ${configured} @ONLY)
  # -n: no name or time stamp inside, so the same page gives the same bytes.
  add_custom_command(
    OUTPUT ${configured}.gz
    COMMAND gzip -9 -n -k -f ${configured}
    DEPENDS ${configured}
    VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS ${configured}.gz)
  install(FILES ${configured}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
