# Renders a manual page with groff and fails on any warning.
#
#   cmake -DGROFF=path -DPAGE=file [-DDEVICE=utf8] [-DEXPECT=regex] -P manpage_check.cmake
#
# groff exits 0 when it only warns, so the check is that it writes nothing to standard
# error. With EXPECT, the page is a known-bad one: the run must warn, and match EXPECT.

if(NOT GROFF OR NOT EXISTS "${GROFF}")
  message(FATAL_ERROR "groff was not found when the build was configured "
    "(Debian: apt-get install groff-base), then configure again")
endif()
if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "no manual page ${PAGE}")
endif()

set(command "${GROFF}" -man -ww -z)
if(DEVICE)
  list(APPEND command "-T${DEVICE}")
endif()
list(APPEND command "${PAGE}")

execute_process(COMMAND ${command}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE warnings)
list(JOIN command " " shown)

if(DEFINED EXPECT)
  if(NOT warnings MATCHES "${EXPECT}")
    message(FATAL_ERROR "${shown}: expected a warning matching '${EXPECT}', got:\n"
      "${warnings}")
  endif()
  message(STATUS "${shown}: warned as expected:\n${warnings}")
  return()
endif()

if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${shown}: exit status ${status}, warnings:\n${warnings}")
endif()
message(STATUS "${shown}: no warnings")
