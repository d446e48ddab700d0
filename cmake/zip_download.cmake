# What the ZIP downloads for Windows and DOS share: texts for their users with CR LF line ends,
# and the CPack settings of a ZIP. Included by windows_zip.cmake and programs/dos/CMakeLists.txt.

# Makes each text of ARGN, pairs SOURCE:NAME with SOURCE relative to the project's root, as
# FOLDER/NAME with CR LF line ends (a manual page under man/ rendered as plain text by the
# groff that PACK_GROFF_PROGRAM names), all built by the target TARGET; the list of the texts
# made goes to the variable OUT. USERS names whom they are for, in the build's messages.
function(pack_crlf_texts target folder users out)
  set(texts)
  foreach(text IN LISTS ARGN)
    string(REPLACE ":" ";" text "${text}")
    list(GET text 0 source)
    list(GET text 1 name)
    set(options)
    if(source MATCHES "^man/")
      set(options -DGROFF=${PACK_GROFF_PROGRAM} -DPAGE=ON)
    endif()
    add_custom_command(OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
        -DOUTPUT=${folder}/${name} ${options}
        -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      COMMENT "Making ${name} for ${users}"
      VERBATIM)
    list(APPEND texts ${folder}/${name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${texts})
  set(${out} ${texts} PARENT_SCOPE)
endfunction()

# The ZIP of what is installed, named pack-unpack-VERSION-SUFFIX.zip; TOPLEVEL says whether
# its files stand in one folder of that name. A macro, so that CPack sees the settings.
macro(pack_zip suffix toplevel)
  set(CPACK_VERBATIM_VARIABLES ON)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "The pack and unpack authors")
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${suffix})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ${toplevel})
  include(CPack)
endmacro()
