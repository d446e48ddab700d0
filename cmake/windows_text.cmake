# Makes a text file for Windows users: a copy, or with PAGE a manual page rendered by groff as
# plain text (no bold or underline by overstriking, no hyphenation), with CR LF line ends.
#
#   cmake -DINPUT=file -DOUTPUT=file [-DGROFF=path -DPAGE=ON] -P windows_text.cmake

if(PAGE)
  execute_process(COMMAND ${GROFF} -man -rHY=0 -Tascii -P-cbou ${INPUT}
    OUTPUT_VARIABLE text
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${INPUT}: status ${status}\n${warnings}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
