# GoogleTest built for the target of a cross build, from the sources Debian ships with
# libgtest-dev in /usr/src/googletest: the host's libraries are of no use to a program built
# for another processor or system. Gives the targets GTest::gtest and GTest::gtest_main, as
# find_package(GTest) does in a native build.

set(PACK_GOOGLETEST_SOURCE /usr/src/googletest/googletest CACHE PATH
  "GoogleTest's sources, built for the target when cross compiling")
if(NOT EXISTS ${PACK_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${PACK_GOOGLETEST_SOURCE} "
    "(Debian: apt-get install libgtest-dev), or set PACK_GOOGLETEST_SOURCE")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)
add_subdirectory(${PACK_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code, under its own warning rules rather than this project's, and quiet: GCC 12 warns
# of a false overlap in it (-Wrestrict) on some targets.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
target_compile_options(gtest PRIVATE -w)
# GoogleTest 1.11 and later name them so themselves.
foreach(library gtest gtest_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
