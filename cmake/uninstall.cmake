# Removes what `cmake --install` put in place, as the install manifest lists it: the file
# install_manifest.txt that the install writes into the build folder, one installed file a
# line. The lines leave out DESTDIR; give the uninstall the same DESTDIR as the install.
#
#   cmake --build build/gcc --target uninstall
#   cmake -DMANIFEST=build/gcc/install_manifest.txt [-DPACKAGE="pack-unpack;packtext"] -P cmake/uninstall.cmake
#   DESTDIR=/tmp/stage cmake --build build/gcc --target uninstall
#
# Each file is removed and named; one that is already gone is named as such. Directories
# stay, as others' files may share them, except one that is left empty and is named as one of
# the list PACKAGE: the project's own folders, share/doc/pack-unpack and the library's CMake
# package LIBDIR/cmake/packtext.

cmake_policy(VERSION 3.25)

if(NOT DEFINED MANIFEST)
  message(FATAL_ERROR "uninstall.cmake: say which install manifest to follow, with "
    "-DMANIFEST=<build folder>/install_manifest.txt")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install manifest ${MANIFEST}: nothing was installed from this "
    "build folder with cmake --install, so there is nothing to uninstall. "
    "(The Debian packages are removed with: apt-get remove pack-unpack libpacktext1 libpacktext-dev)")
endif()

file(STRINGS "${MANIFEST}" installed)
set(removed 0)
set(absent 0)
set(emptied_candidates)
foreach(entry IN LISTS installed)
  set(file "$ENV{DESTDIR}${entry}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      message(FATAL_ERROR "Could not remove ${file}")
    endif()
    message(STATUS "Removed ${file}")
    math(EXPR removed "${removed} + 1")
    get_filename_component(folder "${file}" DIRECTORY)
    get_filename_component(folder_name "${folder}" NAME)
    if(DEFINED PACKAGE AND folder_name IN_LIST PACKAGE)
      list(APPEND emptied_candidates "${folder}")
    endif()
  else()
    message(STATUS "Not there, already removed: ${file}")
    math(EXPR absent "${absent} + 1")
  endif()
endforeach()

list(REMOVE_DUPLICATES emptied_candidates)
foreach(folder IN LISTS emptied_candidates)
  # The glob's * takes names that begin with a dot too.
  file(GLOB left LIST_DIRECTORIES true "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
    if(EXISTS "${folder}")
      message(FATAL_ERROR "Could not remove the empty folder ${folder}")
    endif()
    message(STATUS "Removed the empty folder ${folder}")
  endif()
endforeach()

message(STATUS "Uninstalled: ${removed} files removed, ${absent} already gone, "
  "as listed in ${MANIFEST}")
