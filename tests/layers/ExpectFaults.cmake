# Runs the include check on the small tree in tests/layers/upward, whose files
# break the order of the layers on purpose, and requires exactly the faults
# listed here: an upward include, a Qt header in the core, a program including
# its sibling. Includes downward, within a layer, of the standard library and
# Qt in a program stay unreported.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(text "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${text}")
endif()
set(expected
  "src/document/headless_window.cpp:4: document includes scans/find_state.h, a layer it may not use"
  "src/session/session.cpp:1: session includes the Qt header QString; the core never does"
  "src/cli/main.cpp:4: cli includes ui/listing_view.h, a layer it may not use"
  "3 include(s) break the order of the layers")
foreach(line IN LISTS expected)
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing from the check's report: ${line}\nreport:\n${text}")
  endif()
endforeach()
string(REGEX MATCHALL "[a-z_/]+\\.(cpp|h):[0-9]+:" reported "${text}")
list(LENGTH reported count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "expected 3 faults, the check reported ${count}:\n${text}")
endif()
