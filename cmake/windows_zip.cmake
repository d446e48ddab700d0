# The Windows download, made by CPack: a ZIP holding one folder with pack.exe, unpack.exe and
# packtext.exe, README.txt (docs/README-windows.txt, the README for Windows users),
# LICENSE.txt, and the manual pages as plain text, pack.txt, unpack.txt and packtext.txt. The
# texts have CR LF line ends, as Windows programs expect. packtext.exe expands the wildcards
# of its arguments itself (programs/win32/wildcards_win32.cpp), as cmd.exe leaves them to
# the program. There are no unpacktext.exe and packtextcat.exe, as a ZIP holds no links;
# packtext -d and packtext -dc do their work. Included by install.cmake in a Windows build in
# place of the rules for Unix hosts.
#
#   cmake --workflow --preset windows    build/windows/pack-unpack-<version>-win64.zip

include(${CMAKE_CURRENT_LIST_DIR}/zip_download.cmake)
find_program(PACK_GROFF_PROGRAM groff REQUIRED)
pack_crlf_texts(windows_texts ${PROJECT_BINARY_DIR}/windows-texts Windows pack_windows_texts
  docs/README-windows.txt:README.txt LICENSE:LICENSE.txt
  man/pack.1:pack.txt man/unpack.1:unpack.txt man/packtext.1:packtext.txt)

pack_install_needs_built(programs $<TARGET_FILE:pack> $<TARGET_FILE:unpack>
  $<TARGET_FILE:packtext_command>)
pack_install_needs_built(docs ${pack_windows_texts})
install(TARGETS pack unpack packtext_command RUNTIME DESTINATION . COMPONENT programs)
install(FILES ${pack_windows_texts} DESTINATION . COMPONENT docs)

set(CPACK_STRIP_FILES ON)
pack_zip(win64 ON)
