# Holds each source file to the folders it may include from, as the layers stand: the
# dictionary and the line core use nothing else of the project; the codecs use those two,
# never each other nor the file layer; the file layer uses the line core; a program's main and
# notice use its codec and the file layer; the DOS start and C library pieces use nothing of
# the project. Tests, benchmark and fuzz targets may use anything.
#
#   cmake -DROOT=folder -P layering_check.cmake
#
# Fails, naming each include that breaks a rule.

cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/dictionary/*.h ${ROOT}/dictionary/*.cpp
  ${ROOT}/lineio/*.h ${ROOT}/lineio/*.cpp
  ${ROOT}/files/*.h ${ROOT}/files/*.cpp
  ${ROOT}/pack/*.h ${ROOT}/pack/*.cpp
  ${ROOT}/unpack/*.h ${ROOT}/unpack/*.cpp
  ${ROOT}/lib/*.h ${ROOT}/lib/*.cpp
  ${ROOT}/dos/*.h ${ROOT}/dos/*.cpp)

set(broken "")
foreach(source IN LISTS sources)
  if(source MATCHES "_test\\.cpp$")
    continue()
  endif()
  string(REGEX MATCH "^[a-z]+" folder "${source}")
  if(folder STREQUAL "dictionary")
    set(allowed dictionary)
  elseif(folder STREQUAL "lineio")
    set(allowed lineio)
  elseif(folder STREQUAL "files")
    set(allowed lineio files)
  elseif(source MATCHES "^(pack/pack_(main|main_dos|notice|program)|unpack/unpack_(main|main_dos|program))\\.")
    set(allowed dictionary lineio files ${folder})
  elseif(folder STREQUAL "dos")
    set(allowed)
  elseif(folder STREQUAL "lib")
    set(allowed dictionary lineio pack unpack lib)
  else()
    set(allowed dictionary lineio ${folder})
  endif()
  file(STRINGS ${ROOT}/${source} includes REGEX "^#include \"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${line}")
    if(NOT used IN_LIST allowed)
      string(APPEND broken "  ${source}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "Includes across the layers:\n${broken}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources keep to their layers")
