# The list of the library's and the codecs' sources (lib/sources.txt) as CMake lists, with
# full paths: packtext_<part>_sources for each part (lineio, pack, unpack, stream, lib), and
# packtext_small_sources, what a small build takes.

file(STRINGS ${PROJECT_SOURCE_DIR}/lib/sources.txt packtext_source_lines REGEX "^[^#]")
set(packtext_small_sources "")
foreach(line IN LISTS packtext_source_lines)
  string(REGEX MATCHALL "[^ \t]+" words "${line}")
  list(GET words 0 source)
  list(GET words 1 part)
  set(source ${PROJECT_SOURCE_DIR}/${source})
  list(APPEND packtext_${part}_sources ${source})
  if("small" IN_LIST words)
    list(APPEND packtext_small_sources ${source})
  endif()
endforeach()
unset(packtext_source_lines)
