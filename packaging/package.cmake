# The Debian package of all three programs: `cpack -G DEB` in the build folder (or
# `cmake --build --preset default --target package`).
set(DEMOS_PACKAGE_MAINTAINER "The demos authors <demos@example.org>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

# Debian's policy: the copyright and a compressed changelog in the package's doc folder.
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
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${DEMOS_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two console sorters and a window of nested, turning boxes")
# The synopsis line is the summary; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Three small demonstration programs.
strsort asks for up to 25 lines of text at numbered prompts and lists them
sorted into byte order; numsort does the same for signed 16-bit integers,
sorted by its own quicksort. Both start over until an empty first entry.
twirly fills a window with nested quadrilaterals that turn and shrink; a
menu picks the background and foreground colours out of sixteen and a dialog
sets the number of boxes and how far each one turns.")
include(CPack)

if(BUILD_TESTING)
  add_test(NAME demos_package
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR}
                   ${PROJECT_VERSION})
  set_tests_properties(demos_package PROPERTIES TIMEOUT 300)
endif()
