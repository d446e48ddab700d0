# The tests of the built programs on Windows, run under wine by the cross build (the windows
# preset). Included by tests/CMakeLists.txt in place of the POSIX program tests.
#
# Run here: every unit test, packtext_test (the command's conventions, defined beside the unit
# tests), the fuzz replays, the file layer's tests on disk files
# (text_line_file_test.cpp) and on named pipes (text_line_file_win32_test.cpp), and
# programs_win32_test.cpp: the texts through both programs byte for byte, the sample's round
# trip, a missing input (002), a folder in place of any file and a file held open without
# sharing (005), a read-only output (005; skipped where the host lets it be written, as wine
# run by root does), an output that is the input through a hard link (005), arguments, and
# missing standard handles.
#
# Left out here, each for what it needs that Windows or wine lacks:
#   text_line_file_test's pipe cases and AFullDeviceFailsTheBlockWith101: pipes opened through
#                   /proc/self/fd, and /dev/full; named pipes stand in for the pipes.
#   programs_test   FullDisk: /dev/full; OutputPipeThatNobodyReadsAnyMore: a FIFO in the
#                   folder; the rest runs in programs_win32_test.
#   safety_test     symbolic links into /proc/self/fd and to /dev/full, a FIFO as the input,
#                   permission bits and the umask, standard handles closed by number and
#                   /proc/self/mem to fail a read; its argument and missing-handle cases run
#                   in programs_win32_test.
#   faults_test     setrlimit (file size, handles), failures injected with LD_PRELOAD,
#                   signals sent to a run that waits on a FIFO, setpriv; for packtext, a
#                   stopped run and a failed write leaving nothing behind, and terminals
#                   (pseudo-terminals stand in for them). packtext_test runs here whole but
#                   for its companions, which are links on POSIX hosts alone.
#   break keys      no test: CTRL_C_EVENT and CTRL_BREAK_EVENT come only from a console, and
#                   wine's GenerateConsoleCtrlEvent fails (ERROR_INVALID_ACCESS) for processes
#                   started with or without a console or a process group of their own; nor
#                   can a program be held waiting on a read from q.q.
#   FuzzReplay.unpack_file  its files are memfd_create files and pipes named in /proc/self/fd;
#                   the other fuzz replays run.
#   manpages.cmake  the manual pages and the install tree are the native build's; CI checks
#                   the ZIP's contents (.ci/check_windows_zip.sh).

target_sources(text_line_file_test PRIVATE ${PROJECT_SOURCE_DIR}/programs/win32/text_line_file_win32_test.cpp)

add_unit_test(programs_win32_test ${CMAKE_CURRENT_SOURCE_DIR}/programs_win32_test.cpp)
target_compile_definitions(programs_win32_test PRIVATE
  "PACK_PROGRAM=\"$<TARGET_FILE:pack>\""
  "UNPACK_PROGRAM=\"$<TARGET_FILE:unpack>\""
  "PACK_VERSION=\"${PROJECT_VERSION}\""
  "SAMPLE_TEXT=\"${PROJECT_SOURCE_DIR}/examples/sample.txt\"")
add_dependencies(programs_win32_test pack unpack)

