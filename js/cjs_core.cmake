# Makes the CommonJS form of the package's codec (core.cjs) from its ES module (core.js): the
# same text, with its exports named in module.exports.
#
#   cmake -DIN=core.js -DOUT=core.cjs -P cjs_core.cmake

file(READ ${IN} text)
string(REGEX MATCHALL "\nexport (function|const) [A-Za-z_]+" exported "${text}")
set(names)
foreach(declaration IN LISTS exported)
  string(REGEX REPLACE ".* " "" name "${declaration}")
  list(APPEND names ${name})
endforeach()
string(REGEX REPLACE "\nexport (function|const) " "\n\\1 " text "${text}")
if(text MATCHES "\nexport ")
  message(FATAL_ERROR "${IN}: an export that ${CMAKE_CURRENT_LIST_FILE} does not turn")
endif()
list(JOIN names ", " names)
file(WRITE ${OUT} "'use strict';\n\n${text}\nmodule.exports = { ${names} };\n")
