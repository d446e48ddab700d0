# Manual pages and the install tree.
#
# manpage_<page>_<device>: groff renders the page without a single warning, with its
# default device and with utf8, the one man uses on a terminal (their warnings differ: a
# missing font is reported by the first only). manpage_check_<fault>: the same check on a
# page with a known fault must report it, so a check that has gone blind shows.
# install_tree: cmake --install into a scratch prefix gives exactly the files meant for it,
# and the installed programs and library work.

find_program(PACK_GROFF groff)
set(manpage_check ${CMAKE_CURRENT_SOURCE_DIR}/manpage_check.cmake)

foreach(page pack.1 unpack.1 packtext.3)
  foreach(device default utf8)
    if(device STREQUAL "default")
      set(device_option)
    else()
      set(device_option -DDEVICE=${device})
    endif()
    string(REGEX REPLACE "\\.[0-9]$" "" name ${page})
    add_test(NAME manpage_${name}_${device}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${PACK_GROFF} ${device_option}
        -DPAGE=${PROJECT_SOURCE_DIR}/man/${page} -P ${manpage_check})
  endforeach()
endforeach()

# Faults that a page can have, each line put into an otherwise clean page, and what groff
# says about it.
set(manpage_faults
  "undefined_macro|.Bi bold italic|macro 'Bi' not defined"
  "unknown_character|a \\(zz mark|special character 'zz'"
  "missing_font|\\f[Q]text\\f[]|can't find font 'Q'"
  "unbreakable_line|\\%aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa|can't break line")
set(fault_pages ${CMAKE_CURRENT_BINARY_DIR}/manpage_faults)
foreach(fault IN LISTS manpage_faults)
  string(REPLACE "|" ";" fault "${fault}")
  list(GET fault 0 name)
  list(GET fault 1 line)
  list(GET fault 2 warning)
  file(WRITE ${fault_pages}/${name}.1
    ".TH FAULT 1\n.SH NAME\nfault \\- a page with one fault\n.SH DESCRIPTION\n${line}\n")
  add_test(NAME manpage_check_${name}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${PACK_GROFF} -DPAGE=${fault_pages}/${name}.1
      "-DEXPECT=${warning}" -P ${manpage_check})
endforeach()

# It is told the build's configuration, which names one of the CMake package's files.
add_test(NAME install_tree
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/install_check.sh ${CMAKE_COMMAND}
    ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install_tree
    "config=$<LOWER_CASE:$<CONFIG>>"
    ${CMAKE_CROSSCOMPILING_EMULATOR})
