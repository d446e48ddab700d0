# Holds each source file to the folders it may include from, as the layers stand: the
# dictionary and the line core use nothing else of the project; each codec uses those two,
# never the other codec nor a client; the library and the programs are the two clients over
# the codecs, and never use each other; a host (programs/posix, programs/win32, programs/dos)
# stands behind the program layer's host headers and uses nothing but them. Tests,
# benchmarks and fuzz targets may use anything.
#
#   cmake -DROOT=folder -P layering_check.cmake
#
# Fails, naming each include that breaks a rule.

cmake_minimum_required(VERSION 3.25)

# Each folder of sources, and the folders its sources may include from.
set(rules
  "dictionary: dictionary"
  "lineio: lineio"
  "pack: dictionary lineio pack"
  "unpack: dictionary lineio unpack"
  "lib: dictionary lineio pack unpack lib"
  "programs: dictionary lineio pack unpack lib programs"
  "programs/packtext: dictionary lineio pack unpack lib programs programs/packtext"
  "programs/posix: programs programs/posix"
  "programs/win32: programs programs/win32"
  "programs/dos: programs programs/dos")

set(folders "")
foreach(rule IN LISTS rules)
  string(REGEX REPLACE ":.*" "" folder "${rule}")
  string(REGEX REPLACE "^[^:]*: " "" allowed "${rule}")
  string(REPLACE " " ";" allowed_${folder} "${allowed}")
  list(APPEND folders ${folder})
  # Every folder below one with a rule needs a rule of its own.
  if(NOT folder MATCHES "/")
    list(APPEND patterns ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${patterns})
set(broken "")
set(checked 0)
foreach(source IN LISTS sources)
  if(source MATCHES "_test\\.cpp$")
    continue()
  endif()
  get_filename_component(folder ${source} DIRECTORY)
  if(NOT folder IN_LIST folders)
    string(APPEND broken "  ${source}: a folder with no rule\n")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${ROOT}/${source} includes REGEX "^#include \"[a-z0-9_/]+\\.h\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"(.*)/[^/]*\".*" "\\1" used "${line}")
    if(NOT used IN_LIST allowed_${folder})
      string(APPEND broken "  ${source}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "Includes across the layers:\n${broken}")
endif()
message(STATUS "${checked} sources keep to their layers")
