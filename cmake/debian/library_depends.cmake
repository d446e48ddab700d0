# The Depends of libpacktext1: what dpkg-shlibdeps finds that the built shared library needs
# (the C library, at the version of its newest symbol that it calls). Run by cpack
# (cpack_project.cmake). CPack is not left to find it: it would call ldconfig from
# maintainer scripts too, where Debian wants the trigger that the package has.
#
# Without dpkg-shlibdeps, install.cmake has named the C library at this machine's version.

if(DEFINED CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS OR NOT CPACK_PACK_DPKG_SHLIBDEPS)
  return()
endif()
file(READ "${CPACK_PACK_SHARED_LIBRARY_NAME_FILE}" library)
# dpkg-shlibdeps wants to run where a debian/control is.
set(work "${CPACK_PACK_BINARY_DIR}/debian/shlibdeps")
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND "${CPACK_PACK_DPKG_SHLIBDEPS}" -O "${library}"
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE found
  ERROR_VARIABLE complaint
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps -O ${library} failed (${status}): ${found}\n${complaint}")
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
message(STATUS "libpacktext1 depends on: ${CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS}")
