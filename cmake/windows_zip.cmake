# The Windows download, made by CPack: a ZIP holding one folder with pack.exe and unpack.exe,
# README.txt (docs/README-windows.txt, the README for Windows users), LICENSE.txt, and the
# manual pages as plain text, pack.txt and unpack.txt. The texts have CR LF line ends, as
# Windows programs expect. Included by install.cmake in a Windows build in place of the
# rules for Unix hosts.
#
#   cmake --workflow --preset windows    build/windows/pack-unpack-<version>-win64.zip

include(${CMAKE_CURRENT_LIST_DIR}/zip_download.cmake)
find_program(PACK_GROFF_PROGRAM groff REQUIRED)
pack_crlf_texts(windows_texts ${PROJECT_BINARY_DIR}/windows-texts Windows pack_windows_texts
  docs/README-windows.txt:README.txt LICENSE:LICENSE.txt
  man/pack.1:pack.txt man/unpack.1:unpack.txt)

install(TARGETS pack unpack RUNTIME DESTINATION . COMPONENT programs)
install(FILES ${pack_windows_texts} DESTINATION . COMPONENT docs)

set(CPACK_STRIP_FILES ON)
pack_zip(win64 ON)
