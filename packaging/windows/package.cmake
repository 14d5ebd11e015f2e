# The Windows release: one zip (`cpack -G ZIP` in build/windows) with the programs, their
# notices and a short readme, unpacked and run where it lies. It holds its own component
# alone: what the other install rules put in place is laid out for a Linux system.
set(windows_programs strsort numsort)
if(DEMOS_WINDOWS_HAS_TWIRLY)
  list(APPEND windows_programs twirly)
endif()
install(TARGETS ${windows_programs} DESTINATION . COMPONENT windows)
# The texts with CR LF line ends, as every Windows editor reads them (none of them holds a
# @NAME@ for configure_file to fill in).
set(windows_texts ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/README.txt)
set(windows_text_names LICENSE.txt README.txt)
if(DEMOS_WINDOWS_HAS_TWIRLY)
  # TWIRLY carries DejaVu Sans.
  list(APPEND windows_texts ${EMBEDDED_FONT_LICENSE})
  list(APPEND windows_text_names DejaVuSans-LICENSE.txt)
endif()
foreach(text name IN ZIP_LISTS windows_texts windows_text_names)
  configure_file(${text} ${CMAKE_BINARY_DIR}/packaging/windows/${name} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/windows/${name} DESTINATION . COMPONENT windows)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
