# Configures and builds SOURCE in BUILD_DIR; passes only if the build fails and its output
# names EXPECTED. With DEF_FILE, the project is configured with that module definition.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD_DIR} -G Ninja
                        -DMODULE_DEFINITION_CMAKE=${MODULE_DEFINITION_CMAKE}
                        -DDEF_FILE=${DEF_FILE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  string(REGEX REPLACE "[ \n]+" " " out "${out}") # CMake wraps its messages
  string(FIND "${out}" "${EXPECTED}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "configuring ${SOURCE} failed without naming ${EXPECTED}:\n${out}")
  endif()
  return()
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
