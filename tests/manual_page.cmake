# Passes when man formats the manual page PAGE without a single warning.
# Run as cmake -DPAGE=<file> -P manual_page.cmake: man gets the path as one
# argument, whatever it holds.
if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "no manual page at ${PAGE}")
endif()
execute_process(COMMAND man --warnings -E UTF-8 -l "${PAGE}"
                OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man ${PAGE} (status ${status}):\n${warnings}")
endif()
