# Read by cpack before it makes a package (through cpack_project.cmake): unless the
# environment sets SOURCE_DATE_EPOCH, it is set to the time of the source tree's last
# commit, and cpack gives the files in the package that time. Two packages made from the
# same commit are then the same bytes, as https://reproducible-builds.org/ asks.
#
#   SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) cpack     what happens by default
#   SOURCE_DATE_EPOCH=0 cpack                             any other time

if(DEFINED ENV{SOURCE_DATE_EPOCH} OR NOT CPACK_PACK_GIT)
  return()
endif()
execute_process(
  COMMAND ${CPACK_PACK_GIT} -C ${CPACK_PACK_SOURCE_DIR} log -1 --format=%ct
  OUTPUT_VARIABLE commit_time
  RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET)
if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  message(STATUS "SOURCE_DATE_EPOCH=${commit_time}, the time of the last commit")
else()
  message(STATUS "No commit to take SOURCE_DATE_EPOCH from; the package has the files' "
    "own times")
endif()
