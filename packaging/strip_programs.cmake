# Run by CPack on the files it is about to pack: each program loses its symbols, its debug
# information and its .comment and .note sections, as dh_strip strips a program. The other
# notes stay, among them the build id.
file(GLOB_RECURSE staged LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*)
list(FILTER staged INCLUDE REGEX "/usr/bin/[^/]+$")
if(NOT staged)
  message(FATAL_ERROR "strip_programs: no program under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program IN LISTS staged)
  execute_process(COMMAND ${CPACK_DEMOS_STRIP} --remove-section=.comment --remove-section=.note
                          ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
