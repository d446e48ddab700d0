# The Windows download, made by CPack: a ZIP holding one folder with pack.exe and unpack.exe,
# README.txt (docs/README-windows.txt, the README for Windows users), LICENSE.txt, and the
# manual pages as plain text, pack.txt and unpack.txt. The texts have CR LF line ends, as
# Windows programs expect. Included by install.cmake in a Windows build in place of the
# rules for Unix hosts.
#
#   cmake --workflow --preset windows    build/windows/pack-unpack-<version>-win64.zip

find_program(PACK_GROFF_PROGRAM groff REQUIRED)
set(pack_text_dir ${PROJECT_BINARY_DIR}/windows-texts)
set(pack_windows_texts)
foreach(text docs/README-windows.txt:README.txt LICENSE:LICENSE.txt
    man/pack.1:pack.txt man/unpack.1:unpack.txt)
  string(REPLACE ":" ";" text "${text}")
  list(GET text 0 source)
  list(GET text 1 name)
  set(options)
  if(source MATCHES "^man/")
    set(options -DGROFF=${PACK_GROFF_PROGRAM} -DPAGE=ON)
  endif()
  add_custom_command(OUTPUT ${pack_text_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
      -DOUTPUT=${pack_text_dir}/${name} ${options}
      -P ${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${CMAKE_CURRENT_LIST_DIR}/windows_text.cmake
    COMMENT "Making ${name} for Windows"
    VERBATIM)
  list(APPEND pack_windows_texts ${pack_text_dir}/${name})
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${pack_windows_texts})

install(TARGETS pack unpack RUNTIME DESTINATION . COMPONENT programs)
install(FILES ${pack_windows_texts} DESTINATION . COMPONENT docs)

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The pack and unpack authors")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
