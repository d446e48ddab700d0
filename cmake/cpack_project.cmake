# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE, set in install.cmake):
# the time of the files (source_date_epoch.cmake), and for the Debian packages, each one's
# summary and the dependencies of libpacktext1 (debian/library_depends.cmake).

include(${CPACK_PACK_SOURCE_DIR}/cmake/source_date_epoch.cmake)

if(CPACK_GENERATOR STREQUAL "DEB")
  # CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY before the description of every package
  # unless it is CPack's default; each package's description starts with a summary of its own.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
  include(${CPACK_PACK_SOURCE_DIR}/cmake/debian/library_depends.cmake)
endif()
