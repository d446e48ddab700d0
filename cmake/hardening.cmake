# Hardening: the protection that Debian's default build flags (dpkg-buildflags) give a
# package, for the Release build and so for the Debian package made from it. The programs
# read whatever file they are handed, so they get it too.
#
#   -D_FORTIFY_SOURCE=2          checked forms of the C library's buffer and format functions
#   -fstack-protector-strong     a canary in every frame that holds an array or an address
#   -fstack-clash-protection     large frames are probed page by page
#   -fcf-protection              indirect branch tracking and shadow stack marks (x86 CET)
#   PIE                          position-independent programs, placed at a random address
#   -Wl,-z,relro,-z,now          relocations all resolved at start, then made read-only
#
# The sanitizer and fuzz builds (RelWithDebInfo) are left as they are: AddressSanitizer
# does not support _FORTIFY_SOURCE, whose checked functions would hide accesses from it.
# A flag the compiler or linker does not know for its target is left out, with a note. The
# Windows build is left as it is too: these are the flags of ELF programs, MinGW-w64's g++ 12
# fails on -fstack-clash-protection with its exception tables, and its linker makes
# programs with a random base and no executable data by default.
# pack_install_without_comment() takes the .comment section, the compilers' version
# strings, out of the installed programs and libraries.
#
#   readelf -d build/gcc/pack     FLAGS BIND_NOW, FLAGS_1 NOW PIE
#   readelf -lW build/gcc/pack    a GNU_RELRO segment

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(PACK_HARDENING "Build the Release configuration with Debian's hardening flags" ON)

# PIE for every configuration: Debian's compilers make it anyway, and a program built
# otherwise is no different to test.
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(PACK_HARDENING AND NOT WIN32)
  set(pack_hardening_flags)
  # Flags given by the user (say, those of dpkg-buildflags) decide the fortify level.
  if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE}" MATCHES "_FORTIFY_SOURCE")
    # -U first: some compilers define a level of their own, which would be redefined.
    list(APPEND pack_hardening_flags -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  set(pack_probed_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  # clang 14 on x86-64, given -fstack-clash-protection, adjusts the stack with a sub that
  # clobbers the flags of a comparison made before it in the function and read after it: it
  # miscompiled packtext_stream_set. Left out for clang before 15.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
    list(REMOVE_ITEM pack_probed_flags -fstack-clash-protection)
    message(STATUS "Hardening: -fstack-clash-protection left out for clang "
      "${CMAKE_CXX_COMPILER_VERSION}, which miscompiles with it")
  endif()
  foreach(flag IN LISTS pack_probed_flags)
    string(MAKE_C_IDENTIFIER "PACK_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      list(APPEND pack_hardening_flags ${flag})
    else()
      message(STATUS "Hardening: ${CMAKE_CXX_COMPILER_ID} does not take ${flag} here; left out")
    endif()
  endforeach()
  add_compile_options("$<$<CONFIG:Release>:${pack_hardening_flags}>")

  check_linker_flag(CXX "LINKER:-z,relro,-z,now" PACK_HAS_RELRO_NOW)
  if(PACK_HAS_RELRO_NOW)
    add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro,-z,now>")
  else()
    message(STATUS "Hardening: the linker does not take -z relro -z now; left out")
  endif()
endif()

# The .comment section holds the version strings of the compilers that made the program
# and its start-up files: nothing a user of the program needs. The programs are built with
# it (there is no compiler or linker option to leave it out), and the install rule added
# here removes it from each installed program, after the install(TARGETS) that puts it in
# place. CPack's strip (CPACK_STRIP_FILES) runs after that and does not bring it back.
find_program(PACK_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy llvm-objcopy)
function(pack_install_without_comment)
  cmake_parse_arguments(PARSE_ARGV 0 arg "EXCLUDE_FROM_ALL" "DESTINATION;COMPONENT" "TARGETS")
  # A component left out of a plain install is left out here too.
  set(exclude)
  if(arg_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  if(NOT PACK_OBJCOPY)
    message(WARNING "objcopy was not found (Debian: binutils): the installed programs and "
      "libraries keep their .comment section")
    return()
  endif()
  foreach(target IN LISTS arg_TARGETS)
    install(CODE "
      set(destination [[${arg_DESTINATION}]])
      if(NOT IS_ABSOLUTE \"\${destination}\")
        set(destination \"\${CMAKE_INSTALL_PREFIX}/\${destination}\")
      endif()
      set(program \"\$ENV{DESTDIR}\${destination}/$<TARGET_FILE_NAME:${target}>\")
      execute_process(COMMAND [[${PACK_OBJCOPY}]] --remove-section=.comment \"\${program}\"
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"objcopy could not remove .comment from \${program}\")
      endif()"
      COMPONENT ${arg_COMPONENT}
      ${exclude})
  endforeach()
endfunction()
