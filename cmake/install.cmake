# What `cmake --install` puts in place, and the Debian packages made from it by CPack.
#
# Installed, and nothing else: the programs pack, unpack and packtext with its companions
# unpacktext and packtextcat (links to it), their manual pages (compressed with gzip -9 -n,
# as Debian asks), packtext's shell completions, README.md and LICENSE; and the library
# libpacktext: its header, the shared library with its links, the static library, a
# pkg-config file, a CMake package and the manual page packtext(3). The core libraries stay
# internal.
#
#   cmake --install build --prefix DIR      bin/, include/, LIBDIR/, share/man/, share/doc/,
#                                           share/bash-completion/, share/zsh/, share/fish/
#   cmake --workflow --preset package       build/gcc/pack-unpack_<version>_<arch>.deb,
#                                           libpacktext1_..., libpacktext-dev_... and
#                                           python3-packtext_...
#   cmake --build build --target uninstall  removes what the last cmake --install put in place
#
# LIBDIR is CMAKE_INSTALL_LIBDIR: lib/<multiarch> (lib/x86_64-linux-gnu, say) where the
# compiler names a library architecture, as on Debian, and lib elsewhere.
#
# Four packages, the first three holding the same files under /usr as the install:
#   pack-unpack      the programs, their manual pages, the completions, README.md
#                    (components programs, docs) and the MIME type of *.w (debian)
#   libpacktext1     the shared library libpacktext.so.1 and .so.1.1.0 (library)
#   libpacktext-dev  the header, the link libpacktext.so, libpacktext.a, packtext.pc, the
#                    CMake package and packtext.3.gz (development)
#   python3-packtext the Python module packtext for the system's python3, in
#                    /usr/lib/python3/dist-packages (python, package-only), where
#                    python/python_module.cmake finds python3's headers
# Each has the license as /usr/share/doc/<package>/copyright, where Debian keeps it, and the
# Debian changelog (cmake/debian/changelog, as changelog.gz beside it); pack-unpack,
# libpacktext1 and python3-packtext have lintian overrides (cmake/debian/*lintian-overrides),
# libpacktext1 the control files of a shared library (cmake/debian/libpacktext1/: shlibs,
# symbols, triggers), and python3-packtext the scripts that byte-compile the module and
# remove what that made (cmake/debian/python3-packtext/: postinst, prerm).
#
# A Windows build installs and packs its own way instead (windows_zip.cmake).

# cmake --install copies what the build made and builds nothing. After a build of some
# targets alone it would stop at the first file missing, with the files before it in place
# and no manifest to uninstall them by. So the built files of each component are looked for
# before any file is copied, and one missing stops the install there and says what to build.
# With EXCLUDE_FROM_ALL after the component, the check is the component's alone, as its files
# are. The Windows ZIP's rules use it too.
function(pack_install_needs_built component)
  set(files ${ARGN})
  set(exclude)
  if(files MATCHES "^EXCLUDE_FROM_ALL;")
    list(POP_FRONT files exclude)
  endif()
  install(CODE "
    set(files [[${files}]])
    set(missing)
    foreach(file IN LISTS files)
      if(NOT EXISTS \"\${file}\")
        string(REPLACE [[${PROJECT_BINARY_DIR}/]] \"\" file \"\${file}\")
        list(APPEND missing \"\${file}\")
      endif()
    endforeach()
    if(missing)
      list(JOIN missing \", \" missing)
      message(FATAL_ERROR \"Nothing is installed: the build folder ${PROJECT_BINARY_DIR} \"
        \"lacks \${missing}, which the install takes (component ${component}). Build \"
        \"everything first: cmake --build ${PROJECT_BINARY_DIR}\")
    endif()"
    COMPONENT ${component}
    ${exclude})
endfunction()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_zip.cmake)
  return()
endif()

# Libraries go to the multiarch folder where the compiler names one (Debian and its kin), for
# every prefix, so that the package's pkg-config file is found when cross-compiling too.
# GNUInstallDirs picks it only for the prefix /usr. A value given, or cached by an earlier
# configure, is kept.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
    "Object code libraries (lib/${CMAKE_LIBRARY_ARCHITECTURE})")
endif()
include(GNUInstallDirs)
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT CMAKE_INSTALL_LIBDIR MATCHES "${CMAKE_LIBRARY_ARCHITECTURE}")
  message(WARNING "Libraries install to ${CMAKE_INSTALL_LIBDIR}, not to "
    "lib/${CMAKE_LIBRARY_ARCHITECTURE}: lintian warns of the Debian package's pkg-config "
    "file there. A build folder configured before the library was installed keeps lib; "
    "configure it with --fresh, or with -DCMAKE_INSTALL_LIBDIR=lib/${CMAKE_LIBRARY_ARCHITECTURE}")
endif()

# Directories made by the install are 755 whatever the umask, in the tree and the package.
if(NOT DEFINED CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# Manual pages: a gzip -9 -n copy of each, made at build time in build/man/. -n leaves the
# name and time stamp out of the header, so the same page always gives the same bytes.
find_program(PACK_GZIP_PROGRAM gzip REQUIRED)
set(pack_manual_pages pack.1 unpack.1 packtext.1 packtext.3)
set(pack_compressed_pages)
foreach(page IN LISTS pack_manual_pages)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page}
    COMMAND ${PACK_GZIP_PROGRAM} -9 -n -f ${PROJECT_BINARY_DIR}/man/${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND pack_compressed_pages ${compressed})
  set(pack_compressed_${page} ${compressed})
endforeach()
# The companions' pages are links to packtext's, as their programs are to packtext.
set(pack_companions unpacktext packtextcat)
set(pack_companion_pages)
set(pack_page_links)
foreach(companion IN LISTS pack_companions)
  set(page ${PROJECT_BINARY_DIR}/man/${companion}.1.gz)
  list(APPEND pack_companion_pages ${page})
  list(APPEND pack_page_links COMMAND ${CMAKE_COMMAND} -E create_symlink packtext.1.gz ${page})
endforeach()
add_custom_command(OUTPUT ${pack_companion_pages}
  ${pack_page_links}
  DEPENDS ${pack_compressed_packtext.1}
  COMMENT "Linking the companions' manual pages to packtext.1.gz"
  VERBATIM)
add_custom_target(manual_pages ALL DEPENDS ${pack_compressed_pages} ${pack_companion_pages})

# The shell completions of packtext (programs/packtext/completions), in build/completions
# under the names by which bash and fish load them, with links for the companions that the
# build folder can resolve; zsh's names all three.
set(pack_completions ${PROJECT_SOURCE_DIR}/programs/packtext/completions)
set(pack_completion_dir ${PROJECT_BINARY_DIR}/completions)
set(pack_bash_completions ${pack_completion_dir}/bash/packtext)
set(pack_fish_completions ${pack_completion_dir}/fish/packtext.fish)
set(pack_completion_links)
foreach(companion IN LISTS pack_companions)
  list(APPEND pack_bash_completions ${pack_completion_dir}/bash/${companion})
  list(APPEND pack_fish_completions ${pack_completion_dir}/fish/${companion}.fish)
  list(APPEND pack_completion_links
    COMMAND ${CMAKE_COMMAND} -E create_symlink packtext ${pack_completion_dir}/bash/${companion}
    COMMAND ${CMAKE_COMMAND} -E create_symlink packtext.fish
      ${pack_completion_dir}/fish/${companion}.fish)
endforeach()
add_custom_command(OUTPUT ${pack_bash_completions} ${pack_fish_completions}
  COMMAND ${CMAKE_COMMAND} -E copy ${pack_completions}/packtext.bash ${pack_completion_dir}/bash/packtext
  COMMAND ${CMAKE_COMMAND} -E copy ${pack_completions}/packtext.fish ${pack_completion_dir}/fish/packtext.fish
  ${pack_completion_links}
  DEPENDS ${pack_completions}/packtext.bash ${pack_completions}/packtext.fish
  COMMENT "Naming packtext's shell completions as bash and fish load them"
  VERBATIM)
add_custom_target(shell_completions ALL DEPENDS ${pack_bash_completions} ${pack_fish_completions})

# The Debian changelog, compressed the same way. Its latest entry names the version.
set(pack_changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
file(STRINGS ${pack_changelog} pack_changelog_top LIMIT_COUNT 1)
if(NOT pack_changelog_top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with '${pack_changelog_top}': "
    "its latest entry must be for ${PROJECT_NAME} ${PROJECT_VERSION}")
endif()
set(pack_compressed_changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${pack_compressed_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
  COMMAND ${CMAKE_COMMAND} -E copy ${pack_changelog} ${PROJECT_BINARY_DIR}/debian/changelog
  COMMAND ${PACK_GZIP_PROGRAM} -9 -n -f ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${pack_changelog}
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${pack_compressed_changelog})

pack_install_needs_built(programs $<TARGET_FILE:pack> $<TARGET_FILE:unpack>
  $<TARGET_FILE:packtext_command> ${PROJECT_BINARY_DIR}/unpacktext ${PROJECT_BINARY_DIR}/packtextcat
  ${pack_compressed_pack.1} ${pack_compressed_unpack.1} ${pack_compressed_packtext.1}
  ${pack_companion_pages} ${pack_bash_completions} ${pack_fish_completions})
pack_install_needs_built(library $<TARGET_FILE:packtext> $<TARGET_SONAME_FILE:packtext>)
pack_install_needs_built(development $<TARGET_LINKER_FILE:packtext> $<TARGET_FILE:packtext_static>
  ${pack_compressed_packtext.3})
foreach(component debian library_debian development_debian python_debian)
  pack_install_needs_built(${component} EXCLUDE_FROM_ALL ${pack_compressed_changelog})
endforeach()
if(PACKTEXT_PYTHON_MODULE)
  pack_install_needs_built(python EXCLUDE_FROM_ALL $<TARGET_FILE:python_packtext>)
endif()

# The folders that the install makes, so that the uninstall can remove them again once they
# are empty, and leave those that were there before, such as /usr/local/share/man. Before
# any file is copied, each folder that a plain install puts files in, and each above it up
# to the prefix, is written to build/install_folders.txt if it is not there yet (without
# DESTDIR, as the manifest names files), deepest first; with those of an earlier install
# from this build folder that are still there. Every DESTINATION below is in the list.
set(pack_install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_INCLUDEDIR}
  ${CMAKE_INSTALL_LIBDIR} ${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_LIBDIR}/cmake/packtext
  ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/man3 ${CMAKE_INSTALL_DOCDIR}
  ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
  ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions
  ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)
set(pack_folders_record ${PROJECT_BINARY_DIR}/install_folders.txt)
install(CODE "
  set(record [[${pack_folders_record}]])
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  string(REGEX REPLACE \"(.)/+\$\" \"\\\\1\" prefix \"\${prefix}\")
  set(made)
  if(EXISTS \"\${record}\")
    file(STRINGS \"\${record}\" earlier)
    foreach(folder IN LISTS earlier)
      if(IS_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
        list(APPEND made \"\${folder}\")
      endif()
    endforeach()
  endif()
  set(folders [[${pack_install_folders}]])
  foreach(folder IN LISTS folders)
    if(NOT IS_ABSOLUTE \"\${folder}\")
      set(folder \"\${prefix}/\${folder}\")
    endif()
    while(NOT folder STREQUAL prefix AND NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
      list(APPEND made \"\${folder}\")
      get_filename_component(parent \"\${folder}\" DIRECTORY)
      if(parent STREQUAL folder OR parent STREQUAL \"\")
        break()
      endif()
      set(folder \"\${parent}\")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  # In descending order a folder comes before the one it is in.
  list(SORT made ORDER DESCENDING)
  list(JOIN made \"\\n\" made)
  file(WRITE \"\${record}\" \"\${made}\")")

# Components: "programs" and "docs" go everywhere; "license" is LICENSE as it is, for a
# plain install; "copyright" is the same text where Debian wants it, and "debian" the
# changelog, lintian overrides and MIME type of packed files, for the package only. The
# library's: "library" (the shared library and its SONAME link) and "development" (the rest)
# go everywhere too; "library_debian" and "development_debian" are the Debian files of their
# packages.
install(TARGETS pack unpack packtext_command
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT programs)
pack_install_without_comment(TARGETS pack unpack packtext_command
  DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT programs)
# The links that the build made beside packtext, installed as links.
install(FILES ${PROJECT_BINARY_DIR}/unpacktext ${PROJECT_BINARY_DIR}/packtextcat
  DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT programs)
install(FILES ${pack_compressed_pack.1} ${pack_compressed_unpack.1} ${pack_compressed_packtext.1}
    ${pack_companion_pages}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT programs)
# Where Debian's bash-completion, zsh and fish look for the completions of packages.
install(FILES ${pack_bash_completions}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
  COMPONENT programs)
install(FILES ${pack_completions}/_packtext
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions
  COMPONENT programs)
install(FILES ${pack_fish_completions}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d
  COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT docs)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT license)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  RENAME copyright
  COMPONENT copyright
  EXCLUDE_FROM_ALL)
install(FILES ${pack_compressed_changelog}
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT debian
  EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME ${PROJECT_NAME}
  COMPONENT debian
  EXCLUDE_FROM_ALL)
# The MIME type of packed files, application/x-packtext for *.w: the package's trigger of
# shared-mime-info reads it; a plain install leaves the system's MIME database alone.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/packtext-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages
  RENAME packtext.xml
  COMPONENT debian
  EXCLUDE_FROM_ALL)

# The library. The shared one is libpacktext.so.1.1.0 with the links libpacktext.so.1 (its
# SONAME, which the loader follows) and libpacktext.so (which the linker takes for
# -lpacktext, for development only). A shared library is not a program: mode 644, as Debian
# wants. Both libraries lose their .comment section too.
set(pack_cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/packtext)
install(TARGETS packtext
  EXPORT packtext_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT library
    NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
pack_install_without_comment(TARGETS packtext
  DESTINATION ${CMAKE_INSTALL_LIBDIR}
  COMPONENT library)
install(TARGETS packtext_static
  EXPORT packtext_targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
pack_install_without_comment(TARGETS packtext_static
  DESTINATION ${CMAKE_INSTALL_LIBDIR}
  COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/lib/packtext.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development)
install(FILES ${pack_compressed_packtext.3}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
  COMPONENT development)

# The CMake package: find_package(packtext) gives packtext::packtext (the shared library)
# and packtext::packtext_static, found from the files' own place, so under any prefix.
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/packtextConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(EXPORT packtext_targets
  NAMESPACE packtext::
  FILE packtextTargets.cmake
  DESTINATION ${pack_cmake_package_dir}
  COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/packtextConfig.cmake
    ${PROJECT_BINARY_DIR}/cmake/packtextConfigVersion.cmake
  DESTINATION ${pack_cmake_package_dir}
  COMPONENT development)

# The pkg-config file names the prefix of the install, which is known only when it runs
# (cmake --install --prefix, or /usr for the package): it is written then, from
# cmake/packtext.pc.in, into the build folder, and installed from there.
set(pack_pc_dirs)
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    list(APPEND pack_pc_dirs "${CMAKE_INSTALL_${kind}}")
  else()
    list(APPEND pack_pc_dirs "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
install(CODE "
  set(PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(PC_LIBDIR [[${pack_pc_dirs}]])
  list(GET PC_LIBDIR 1 PC_INCLUDEDIR)
  list(GET PC_LIBDIR 0 PC_LIBDIR)
  set(PC_VERSION [[${PROJECT_VERSION}]])
  configure_file([[${PROJECT_SOURCE_DIR}/cmake/packtext.pc.in]]
    [[${PROJECT_BINARY_DIR}/pkgconfig/packtext.pc]] @ONLY)
  set(destination [[${CMAKE_INSTALL_LIBDIR}/pkgconfig]])
  if(NOT IS_ABSOLUTE \"\${destination}\")
    set(destination \"\${CMAKE_INSTALL_PREFIX}/\${destination}\")
  endif()
  file(INSTALL DESTINATION \"\${destination}\" TYPE FILE
    FILES [[${PROJECT_BINARY_DIR}/pkgconfig/packtext.pc]])"
  COMPONENT development)

# The library packages' own copyright and changelog, and libpacktext1's lintian overrides.
foreach(package_component libpacktext1:library_debian libpacktext-dev:development_debian)
  string(REPLACE ":" ";" package_component "${package_component}")
  list(GET package_component 0 package)
  list(GET package_component 1 component)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    RENAME copyright
    COMPONENT ${component}
    EXCLUDE_FROM_ALL)
  install(FILES ${pack_compressed_changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component}
    EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/libpacktext1.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME libpacktext1
  COMPONENT library_debian
  EXCLUDE_FROM_ALL)

# The Python module, for the package alone: where Debian's python3 finds the modules of
# packages, the extension under the name of the system's python3 (SOABI), and a dist-info
# by which pip and importlib.metadata know it (python/python_module.cmake).
if(PACKTEXT_PYTHON_MODULE)
  set(pack_python_dir lib/python3/dist-packages)
  install(TARGETS python_packtext
    LIBRARY DESTINATION ${pack_python_dir}/packtext
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT python
    EXCLUDE_FROM_ALL)
  pack_install_without_comment(TARGETS python_packtext
    DESTINATION ${pack_python_dir}/packtext
    COMPONENT python
    EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/python/packtext/__init__.py
      ${PROJECT_SOURCE_DIR}/python/packtext/__init__.pyi
      ${PROJECT_SOURCE_DIR}/python/packtext/__main__.py
      ${PROJECT_SOURCE_DIR}/python/packtext/py.typed
    DESTINATION ${pack_python_dir}/packtext
    COMPONENT python
    EXCLUDE_FROM_ALL)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/python_module/packtext-${PROJECT_VERSION}.dist-info
    DESTINATION ${pack_python_dir}
    COMPONENT python
    EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-packtext
    RENAME copyright
    COMPONENT python_debian
    EXCLUDE_FROM_ALL)
  install(FILES ${pack_compressed_changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-packtext
    COMPONENT python_debian
    EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/python3-packtext.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    RENAME python3-packtext
    COMPONENT python_debian
    EXCLUDE_FROM_ALL)
endif()

# Uninstall, for the cmake --install route: removes the files of the last install made from
# this build folder, as its install_manifest.txt lists them (cmake/uninstall.cmake), and the
# folders that the install made, as install_folders.txt lists them, once empty; and the
# project's own folders once empty: share/doc/pack-unpack and LIBDIR/cmake/packtext.
#   cmake --build build/gcc --target uninstall
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
    "-DPACKAGE=${PROJECT_NAME}$<SEMICOLON>packtext" -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the files listed in install_manifest.txt"
  VERBATIM)

# The Debian packages. Variables go to CPack's configuration as they are, quotes included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The pack and unpack authors")
set(PACK_DEB_MAINTAINER
  "The pack and unpack authors <maintainers@users.noreply.c-seed-1f4741fc.example>"
  CACHE STRING "Maintainer of the Debian package: Name <address>")
set(CPACK_PACKAGE_CONTACT ${PACK_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACK_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install runs with the prefix /usr under a staging DESTDIR, so that what is written at
# install time (the pkg-config file) names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# One package for each group of components: "tools" (pack-unpack), "runtime" (libpacktext1)
# and "devel" (libpacktext-dev). The plain LICENSE is in none of them.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL
  programs docs copyright debian library library_debian development development_debian)
if(PACKTEXT_PYTHON_MODULE)
  list(APPEND CPACK_COMPONENTS_ALL python python_debian)
endif()
foreach(component programs docs copyright debian)
  string(TOUPPER ${component} component)
  set(CPACK_COMPONENT_${component}_GROUP tools)
endforeach()
set(CPACK_COMPONENT_LIBRARY_GROUP runtime)
set(CPACK_COMPONENT_LIBRARY_DEBIAN_GROUP runtime)
set(CPACK_COMPONENT_DEVELOPMENT_GROUP devel)
set(CPACK_COMPONENT_DEVELOPMENT_DEBIAN_GROUP devel)
set(CPACK_COMPONENT_PYTHON_GROUP python)
set(CPACK_COMPONENT_PYTHON_DEBIAN_GROUP python)

# Each description: its first line is the synopsis, short and without a full stop; then
# paragraphs separated by an empty line.
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "${PROJECT_DESCRIPTION}
Console programs for English technical prose: manuals, notes and
documentation about programming. They replace frequent letter groups, such
as \" of the \", \"pointer\" or \"compress\", by two-byte codes from a fixed
dictionary of 600 phrases, and put them back. A packed file is itself a
line-by-line text file.

packtext is the everyday way: it packs files by name, FILE into FILE.w,
and unpacks them (as unpacktext too; packtextcat writes the text to
standard output), works in pipes and on whole folder trees, on every core,
and writes no file whose text would not come back byte for byte unless
asked to. Its completions for bash, zsh and fish come with it.

The fixed-name programs stay, and write the same packed files: pack and
unpack take no arguments and work on fixed file names in the current
directory (pack reads q.q and writes w.w, unpack reads w.w and writes e.e),
with DOS text files, CR LF line ends.")
# The manual pages send users of Unix text files to dos2unix and unix2dos.
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS dos2unix)

set(pack_library_description "\
libpacktext packs and unpacks English technical prose with the fixed
dictionary of 600 phrases of the programs pack and unpack, byte for byte as
they do: whole texts in memory, single lines, and streams of any size in
constant memory. Its packed form is the programs' w.w, so a text packed by
either unpacks with the other. It is a C library, with nothing global, and
needs nothing but the C library.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libpacktext1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SOURCE ${PROJECT_NAME})
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "library to pack English prose with a fixed phrase dictionary
${pack_library_description}

This package holds the shared library.")
# Its control files: shlibs and symbols tell dpkg-shlibdeps what a program that links it
# depends on, and the trigger runs ldconfig once dpkg is done. CPack would call ldconfig from
# maintainer scripts instead, which Debian no longer wants, if it looked for shared
# libraries in this package itself: its dependency on the C library is found by
# cmake/debian/library_depends.cmake, when cpack runs.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/cmake/debian/libpacktext1/shlibs
  ${PROJECT_SOURCE_DIR}/cmake/debian/libpacktext1/symbols
  ${PROJECT_SOURCE_DIR}/cmake/debian/libpacktext1/triggers)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/debian/shared_library.txt
  CONTENT "$<TARGET_FILE:packtext>")
set(CPACK_PACK_SHARED_LIBRARY_NAME_FILE ${PROJECT_BINARY_DIR}/debian/shared_library.txt)
set(CPACK_PACK_BINARY_DIR ${PROJECT_BINARY_DIR})

set(CPACK_DEBIAN_DEVEL_PACKAGE_NAME libpacktext-dev)
set(CPACK_DEBIAN_DEVEL_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVEL_PACKAGE_SOURCE ${PROJECT_NAME})
set(CPACK_DEBIAN_DEVEL_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEVEL_PACKAGE_DEPENDS "libpacktext1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVEL_DESCRIPTION "library to pack English prose - development files
${pack_library_description}

This package holds what programs that use it are built with: the header
packtext.h, the static library, the pkg-config file packtext.pc, the CMake
package packtext and the manual page packtext(3).")

# The module is built for the system's python3 alone (its SOABI names the version), so the
# package depends on that version; dpkg-shlibdeps adds the C and C++ runtime.
if(PACKTEXT_PYTHON_MODULE)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-packtext)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SOURCE ${PROJECT_NAME})
  math(EXPR pack_python_next "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${pack_python_next})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/python3-packtext/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/python3-packtext/prerm)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Python module to pack English prose with a fixed phrase dictionary
The module packtext packs and unpacks English technical prose with the
fixed dictionary of 600 phrases of the programs pack and unpack, byte for
byte as they do: whole texts (packtext.pack and packtext.unpack), streams
of any size in constant memory (Packer and Unpacker), packed files read and
written as their text (packtext.open), and python3 -m packtext on the
command line. It never loses a byte without being told to: a text that
would not come back whole raises NotExactError, in the programs' words.

This package holds the module for the system's Python 3.")
endif()

# Reproducible by default: unless SOURCE_DATE_EPOCH is set, cpack takes the time of the
# last commit for the files' times in the package (cmake/source_date_epoch.cmake). The
# same file, run by cpack, takes each package's summary from its description
# and finds the dependencies of libpacktext1 (cmake/debian/library_depends.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_PACK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
find_program(PACK_GIT git)
set(CPACK_PACK_GIT ${PACK_GIT})

# Dependencies: computed by dpkg-shlibdeps (Debian: dpkg-dev) from the programs' shared
# libraries. Without it, name the C and C++ runtime at the versions this machine has, and
# the C library alone for libpacktext1.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_program(PACK_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(CPACK_PACK_DPKG_SHLIBDEPS ${PACK_DPKG_SHLIBDEPS})
find_program(PACK_DPKG_QUERY dpkg-query)
if(NOT PACK_DPKG_SHLIBDEPS AND PACK_DPKG_QUERY)
  set(pack_depends)
  foreach(runtime libc6 libstdc++6 libgcc-s1)
    execute_process(COMMAND ${PACK_DPKG_QUERY} -W "-f=\${Version}" ${runtime}
      OUTPUT_VARIABLE runtime_version OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE runtime_found ERROR_QUIET)
    if(runtime_found EQUAL 0 AND runtime_version)
      # The upstream version: no epoch, no Debian revision.
      string(REGEX REPLACE "^[0-9]+:" "" runtime_version "${runtime_version}")
      string(REGEX REPLACE "-[^-]*$" "" runtime_version "${runtime_version}")
      list(APPEND pack_depends "${runtime} (>= ${runtime_version})")
    else()
      list(APPEND pack_depends ${runtime})
    endif()
  endforeach()
  list(JOIN pack_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
  list(GET pack_depends 0 CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS)
  message(STATUS "dpkg-shlibdeps not found (Debian: dpkg-dev); "
    "pack-unpack depends on: ${CPACK_DEBIAN_PACKAGE_DEPENDS}; "
    "libpacktext1 on: ${CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS}")
endif()

# A source package, if ever made, leaves out builds and the repository.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\.git/")

include(CPack)
