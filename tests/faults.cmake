# Fault tests of the built programs: limits, folders in place of files, break keys, and
# failing reads, writes and closes injected by a library loaded with LD_PRELOAD.

add_library(io_fault_shim MODULE ${CMAKE_CURRENT_SOURCE_DIR}/io_fault_shim.cpp)
target_link_libraries(io_fault_shim PRIVATE ${CMAKE_DL_LIBS})

add_unit_test(faults_test ${CMAKE_CURRENT_SOURCE_DIR}/faults_test.cpp)
target_compile_definitions(faults_test PRIVATE
  "PACKTEXT_PROGRAM=\"$<TARGET_FILE:packtext_command>\"" 
  "PACK_PROGRAM=\"$<TARGET_FILE:pack>\""
  "UNPACK_PROGRAM=\"$<TARGET_FILE:unpack>\""
  "IO_FAULT_SHIM=\"$<TARGET_FILE:io_fault_shim>\""
  "SAMPLE_TEXT=\"${PROJECT_SOURCE_DIR}/examples/sample.txt\"")
add_dependencies(faults_test pack unpack packtext_command io_fault_shim)
