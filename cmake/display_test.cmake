# add_display_test(NAME name SERVER xvfb|openbox|sway|compositor|none COMMAND command args...
#                  [SCREEN WxHxD] [WITHOUT EXTENSION...] [NO_CLICK_FOCUS] [SWAY LINE...]
#                  [TIMEOUT seconds] [SERIAL])
# A test of real windows on a display server of its own:
#   xvfb        COMMAND on a private Xvfb (tests/xvfb/run.sh; SCREEN its size, WITHOUT the
#               extensions it leaves out)
#   openbox     the same under the window manager openbox (tests/x11/openbox.sh, which
#               NO_CLICK_FOCUS leaves a click inside a window to the program)
#   sway        COMMAND beside a private headless sway (tests/wayland/run.sh), each SWAY line
#               added to its configuration
#   compositor  COMMAND given the tests' own compositor as its last argument, to start and end
#               as it needs
#   none        COMMAND starts its servers itself
# Status 77 is a skip (a server or a tool the test needs is not installed). TIMEOUT (default
# 60 s) only stops a hang: each wait in the tests has a deadline of its own. SERIAL runs the
# test alone, for those whose pictures or timings suffer on a machine busy with other tests.
function(add_display_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "NO_CLICK_FOCUS;SERIAL" "NAME;SERVER;SCREEN;TIMEOUT"
                        "COMMAND;WITHOUT;SWAY")
  if(NOT arg_NAME OR NOT arg_COMMAND OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_display_test(NAME name SERVER server COMMAND ...): "
                        "${arg_NAME} ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(root ${PROJECT_SOURCE_DIR})
  set(xvfb ${root}/tests/xvfb/run.sh)
  if(arg_SCREEN)
    list(APPEND xvfb --screen ${arg_SCREEN})
  endif()
  foreach(extension IN LISTS arg_WITHOUT)
    list(APPEND xvfb --without ${extension})
  endforeach()
  set(command ${arg_COMMAND})
  if(arg_SERVER STREQUAL "xvfb")
    set(command ${xvfb} ${command})
  elseif(arg_SERVER STREQUAL "openbox")
    set(openbox ${root}/tests/x11/openbox.sh)
    if(arg_NO_CLICK_FOCUS)
      list(APPEND openbox --no-click-focus)
    endif()
    set(command ${xvfb} ${openbox} $<TARGET_FILE:x11_wm_tool> ${command})
  elseif(arg_SERVER STREQUAL "sway")
    set(sway ${root}/tests/wayland/run.sh)
    foreach(line IN LISTS arg_SWAY)
      list(APPEND sway --sway ${line})
    endforeach()
    set(command ${sway} ${command})
  elseif(arg_SERVER STREQUAL "compositor")
    list(APPEND command $<TARGET_FILE:wayland_scale_compositor>)
  elseif(NOT arg_SERVER STREQUAL "none")
    message(FATAL_ERROR "add_display_test(${arg_NAME}): no server \"${arg_SERVER}\"")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${command})
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT})
  if(arg_SERIAL)
    set_tests_properties(${arg_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
