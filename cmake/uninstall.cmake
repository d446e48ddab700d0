# Removes what `cmake --install` put in place, as the install manifest lists it: the file
# install_manifest.txt that the install writes into the build folder, one installed file a
# line. The lines leave out DESTDIR; give the uninstall the same DESTDIR as the install.
#
#   cmake --build build/gcc --target uninstall
#   cmake -DMANIFEST=build/gcc/install_manifest.txt [-DPACKAGE="pack-unpack;packtext"]
#         [-DFOLDERS=build/gcc/install_folders.txt] -P cmake/uninstall.cmake
#   DESTDIR=/tmp/stage cmake --build build/gcc --target uninstall
#
# Each file is removed and named; one that is already gone is named as such. Then the folders
# that the install made (install.cmake lists them, deepest first, in install_folders.txt
# beside the manifest, or FOLDERS) are removed where the files have left them empty; a folder
# that was there before the install stays, as does one that holds files of others, and the
# prefix itself. So does any other folder, except one left empty and named as one of the list
# PACKAGE: the project's own folders, share/doc/pack-unpack and the library's CMake package
# LIBDIR/cmake/packtext, for an install made before the folders were listed.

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
    get_filename_component(folder "${entry}" DIRECTORY)
    get_filename_component(folder_name "${folder}" NAME)
    if(DEFINED PACKAGE AND folder_name IN_LIST PACKAGE)
      list(APPEND emptied_candidates "${folder}")
    endif()
  else()
    message(STATUS "Not there, already removed: ${file}")
    math(EXPR absent "${absent} + 1")
  endif()
endforeach()

if(NOT DEFINED FOLDERS)
  get_filename_component(FOLDERS "${MANIFEST}" DIRECTORY)
  set(FOLDERS "${FOLDERS}/install_folders.txt")
endif()
set(made)
if(EXISTS "${FOLDERS}")
  file(STRINGS "${FOLDERS}" made)
endif()

# Deepest first, so that a folder is looked at once those in it are gone.
list(APPEND made ${emptied_candidates})
list(REMOVE_DUPLICATES made)
list(SORT made ORDER DESCENDING)
set(folders_removed 0)
foreach(folder IN LISTS made)
  if(NOT IS_ABSOLUTE "${folder}")
    continue()
  endif()
  set(folder "$ENV{DESTDIR}${folder}")
  if(NOT IS_DIRECTORY "${folder}" OR IS_SYMLINK "${folder}")
    continue()
  endif()
  # The glob's * takes names that begin with a dot too.
  file(GLOB left LIST_DIRECTORIES true "${folder}/*")
  if(left)
    message(STATUS "Kept the folder ${folder}, which holds other files")
    continue()
  endif()
  file(REMOVE_RECURSE "${folder}")
  if(EXISTS "${folder}")
    message(FATAL_ERROR "Could not remove the empty folder ${folder}")
  endif()
  message(STATUS "Removed the empty folder ${folder}")
  math(EXPR folders_removed "${folders_removed} + 1")
endforeach()
# The folders are dealt with: a later install from this build folder lists its own.
file(REMOVE "${FOLDERS}")

message(STATUS "Uninstalled: ${removed} files removed, ${absent} already gone, "
  "as listed in ${MANIFEST}; ${folders_removed} empty folders removed")
