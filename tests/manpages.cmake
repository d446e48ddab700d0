# Manual pages and the install tree.
#
# manpage_<page>_<device>: groff renders the page without a single warning, with its
# default device and with utf8, the one man uses on a terminal (their warnings differ: a
# missing font is reported by the first only). manpage_<page>_options: every option that the
# program's --help names is in the page's OPTIONS. manpage_check_<fault>: the same checks on
# a page with a known fault must report it, so a check that has gone blind shows.
# install_tree: cmake --install into a scratch prefix gives exactly the files meant for it,
# and the installed programs and library work.

find_program(PACK_GROFF groff)
set(manpage_check ${CMAKE_CURRENT_SOURCE_DIR}/manpage_check.cmake)
set(manpage_options_check ${CMAKE_CURRENT_SOURCE_DIR}/manpage_options_check.cmake)
# The emulator of a cross build, as one word of words apart.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " manpage_emulator)

# Each page, and the target of the program whose help it documents (none for the library's).
set(manual_pages
  "pack.1|pack"
  "unpack.1|unpack"
  "packtext.1|packtext_command"
  "packtext.3|")
foreach(entry IN LISTS manual_pages)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 page)
  list(GET entry 1 program)
  foreach(device default utf8)
    if(device STREQUAL "default")
      set(device_option)
    else()
      set(device_option -DDEVICE=${device})
    endif()
    add_test(NAME manpage_${page}_${device}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${PACK_GROFF} ${device_option}
        -DPAGE=${PROJECT_SOURCE_DIR}/man/${page} -P ${manpage_check})
  endforeach()
  if(program)
    add_test(NAME manpage_${page}_options
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
        "-DEMULATOR=${manpage_emulator}"
        -DPAGE=${PROJECT_SOURCE_DIR}/man/${page} -P ${manpage_options_check})
  endif()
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

# A page whose OPTIONS leave out an option of the help.
file(WRITE ${fault_pages}/missing_option.1
  ".TH FAULT 1\n.SH NAME\nfault \\- a page with one fault\n.SH OPTIONS\n.TP\n"
  ".BR \\-h \", \" \\-\\-help\nPrint the help.\n.SH SEE ALSO\n.BR pack (1)\n")
add_test(NAME manpage_check_missing_option
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:pack>
    "-DEMULATOR=${manpage_emulator}" -DPAGE=${fault_pages}/missing_option.1
    "-DEXPECT=missing from the page's OPTIONS: --version$" -P ${manpage_options_check})

# It is told the build's configuration, which names one of the CMake package's files.
add_test(NAME install_tree
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/install_check.sh ${CMAKE_COMMAND}
    ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install_tree
    "config=$<LOWER_CASE:$<CONFIG>>"
    ${CMAKE_CROSSCOMPILING_EMULATOR})
