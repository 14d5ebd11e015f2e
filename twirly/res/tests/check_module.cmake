# Checks what twirly_module_definition() did to BINARY: the exports in the dynamic symbol
# table, nothing else of ours there, and the description in the .pm_module section.
execute_process(COMMAND nm -D --defined-only ${BINARY} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm -D failed on ${BINARY}")
endif()
foreach(name ABOUTDLGPROC CLIENTWNDPROC NUMINCDLGPROC)
  if(NOT symbols MATCHES " T ${name}\n")
    message(FATAL_ERROR "${name} is not exported:\n${symbols}")
  endif()
endforeach()
if(symbols MATCHES "NOT_EXPORTED")
  message(FATAL_ERROR "NOT_EXPORTED is exported but twirly.def does not name it")
endif()
execute_process(COMMAND readelf -p .pm_module ${BINARY} OUTPUT_VARIABLE section)
foreach(expected "NAME TWIRLY" "DESCRIPTION Draws boxes in client window" "HEAPSIZE 1024"
                 "STACKSIZE 8192" "EXPORTS ABOUTDLGPROC @1" "EXPORTS CLIENTWNDPROC @2"
                 "EXPORTS NUMINCDLGPROC @3")
  string(FIND "${section}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "'${expected}' missing from .pm_module:\n${section}")
  endif()
endforeach()
