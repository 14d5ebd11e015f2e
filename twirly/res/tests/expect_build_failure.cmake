# Configures and builds SOURCE in BUILD_DIR; passes only if the build fails and its output
# names EXPECTED.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD_DIR} -G Ninja
                        -DMODULE_DEFINITION_CMAKE=${MODULE_DEFINITION_CMAKE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${SOURCE} failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "the build of ${SOURCE} succeeded but should have failed")
endif()
string(FIND "${out}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the build failed without naming ${EXPECTED}:\n${out}")
endif()
