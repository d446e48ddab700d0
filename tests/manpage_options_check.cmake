# Holds a program's manual page to its --help: every option that the help names must be
# named in the page's OPTIONS section too, so that an option added to the program without a
# word in its page shows.
#
#   cmake -DPROGRAM=path -DPAGE=file [-DEMULATOR=command] [-DEXPECT=regex] -P manpage_options_check.cmake
#
# An option is a word that starts with - or -- and a letter: -d, --unpack, --suffix (of
# --suffix=SUF). EMULATOR, its words apart by spaces, runs the program of a cross build. With
# EXPECT, the page is a known-bad one: the check must fail, and its words match EXPECT.

cmake_policy(VERSION 3.25)

if(NOT EXISTS "${PAGE}")
  message(FATAL_ERROR "no manual page ${PAGE}")
endif()

separate_arguments(EMULATOR UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --help
  RESULT_VARIABLE status
  OUTPUT_VARIABLE help
  ERROR_VARIABLE complaint)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help: status ${status}\n${complaint}")
endif()

# The option words of a text, each once.
function(option_words text out)
  string(REGEX MATCHALL "(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*" found "${text}")
  set(words)
  foreach(word IN LISTS found)
    string(REGEX REPLACE "^[^-]" "" word "${word}")
    list(APPEND words "${word}")
  endforeach()
  list(REMOVE_DUPLICATES words)
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# The OPTIONS section, from its heading to the next, with groff's escapes for a hyphen and
# for fonts taken out.
file(READ "${PAGE}" page)
string(REGEX MATCH "\n\\.SH OPTIONS\n.*" options "${page}")
string(REGEX REPLACE "^\n\\.SH OPTIONS\n" "" options "${options}")
string(REGEX REPLACE "\n\\.SH .*" "" options "${options}")
string(REPLACE "\\-" "-" options "${options}")
string(REGEX REPLACE "\\\\f(\\[[^]]*\\]|\\(..|.)" "" options "${options}")

option_words("${help}" in_help)
option_words("${options}" in_page)
set(missing)
foreach(word IN LISTS in_help)
  if(NOT word IN_LIST in_page)
    list(APPEND missing "${word}")
  endif()
endforeach()

set(shown "${PROGRAM} --help and ${PAGE}")
if(options STREQUAL "")
  set(words "the page has no OPTIONS section")
elseif(missing)
  list(JOIN missing " " missing)
  set(words "options of --help missing from the page's OPTIONS: ${missing}")
else()
  set(words "")
endif()

if(DEFINED EXPECT)
  if(NOT words MATCHES "${EXPECT}")
    message(FATAL_ERROR "${shown}: expected a fault matching '${EXPECT}', got: '${words}'")
  endif()
  message(STATUS "${shown}: found as expected: ${words}")
  return()
endif()
if(NOT words STREQUAL "")
  message(FATAL_ERROR "${shown}: ${words}")
endif()
list(LENGTH in_help count)
message(STATUS "${shown}: the ${count} options of the help are in the page")
