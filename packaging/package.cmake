# The Debian packages, two from one build as a packager would split them: twirly, and the two
# console sorters, which need nothing but the C library. `cpack -G DEB` in the build folder
# (or `cmake --build --preset default --target package`) writes both.
set(DEMOS_PACKAGE_MAINTAINER "The demos authors <demos@example.org>"
    CACHE STRING "Maintainer of the Debian packages, as \"Name <address>\"")
set(DEMOS_SORTERS_PACKAGE demos-sorters)

# Debian's policy: the copyright and a compressed changelog in each package's doc folder.
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/changelog
          ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  COMMAND gzip -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/twirly COMPONENT twirly)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${DEMOS_SORTERS_PACKAGE} COMPONENT sorters)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${DEMOS_SORTERS_PACKAGE}.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${DEMOS_SORTERS_PACKAGE}
        COMPONENT sorters)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${DEMOS_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL twirly sorters)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${PROJECT_NAME})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs are stripped as dh_strip strips them, by strip_programs.cmake.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEMOS_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_programs.cmake)

set(CPACK_DEBIAN_TWIRLY_PACKAGE_NAME twirly)
set(CPACK_DEBIAN_TWIRLY_PACKAGE_SECTION x11)
# The synopsis line, then the long description under it.
set(CPACK_DEBIAN_TWIRLY_DESCRIPTION "window of nested, turning boxes
twirly fills a window with nested quadrilaterals that turn and shrink; a
menu picks the background and foreground colours out of sixteen and a dialog
sets the number of boxes and how far each one turns. It runs on a Wayland
compositor or an X11 display.")

set(CPACK_DEBIAN_SORTERS_PACKAGE_NAME ${DEMOS_SORTERS_PACKAGE})
set(CPACK_DEBIAN_SORTERS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_SORTERS_DESCRIPTION "console sorters of lines and of 16-bit numbers
strsort asks for up to 25 lines of text at numbered prompts and lists them
sorted into byte order; numsort does the same for signed 16-bit integers,
sorted by its own quicksort. Both start over until an empty first entry.")
include(CPack)

if(BUILD_TESTING)
  add_test(NAME demos_package
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR}
                   ${PROJECT_VERSION})
  set_tests_properties(demos_package PROPERTIES TIMEOUT 300)
  if(DEMOS_DEBIAN_BUILD_FLAGS)
    add_test(NAME demos_reproducible_build
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/reproducible_test.sh ${PROJECT_SOURCE_DIR}
                     ${CMAKE_BINARY_DIR})
    set_tests_properties(demos_reproducible_build PROPERTIES TIMEOUT 600)
  endif()
endif()
