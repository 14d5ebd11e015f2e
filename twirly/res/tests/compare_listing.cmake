# Runs pmrc --list on SCRIPT and compares its output with EXPECTED byte for byte; a different
# output is left in ACTUAL. INCLUDES: include directories separated by |.
string(REPLACE "|" ";" INCLUDES "${INCLUDES}")
set(args)
foreach(dir IN LISTS INCLUDES)
  list(APPEND args -I ${dir})
endforeach()
execute_process(COMMAND ${PMRC} --list ${args} ${SCRIPT}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pmrc --list failed (${status}): ${errors}")
endif()
file(READ ${EXPECTED} expected)
if(NOT listing STREQUAL expected)
  file(WRITE ${ACTUAL} "${listing}")
  message(FATAL_ERROR "listing differs from ${EXPECTED}; actual output in ${ACTUAL}")
endif()
