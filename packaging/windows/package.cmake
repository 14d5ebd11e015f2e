# The Windows release: one zip (`cpack -G ZIP` in build/windows) with the programs, their
# notices and a short readme, unpacked and run where it lies.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION .)
if(DEMOS_WINDOWS_TWIRLY)
  # TWIRLY carries DejaVu Sans.
  install(FILES ${EMBEDDED_FONT_LICENSE} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
