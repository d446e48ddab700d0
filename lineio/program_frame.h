// The program frame: start, normal end, and the stop on the first failed file operation.
//
// Every file operation is followed by check_io, which ends the program with the report
// "Runtime error NNN at path:line." and CR LF on standard output, and the error number as
// exit status, when the operation failed. The location is the source place of that check,
// relative to the project's root.
//
// Break keys: SIGINT (Ctrl-C) ends the program at once with status 255 and no report.
// SIGQUIT (Ctrl-Break) is noted and acted on only at the end, normal or failed: "^C" and a
// line end go to standard error and the status is 255 instead of whatever was due. A signal
// that the parent left ignored stays ignored. SIGXFSZ and SIGPIPE are ignored, so that a
// file-size limit, or an output pipe that nobody reads any more, fails the write that meets
// it and the program stops with a report.

#ifndef LINEIO_PROGRAM_FRAME_H_
#define LINEIO_PROGRAM_FRAME_H_

namespace lineio {

inline constexpr int kBreakStatus = 255;

// Sets up the break keys; the first thing a program does.
void start_program();

void check_io(const char* file = __builtin_FILE(), int line = __builtin_LINE());

[[noreturn]] void stop_with_error(int number, const char* file, int line);

[[noreturn]] void end_program(int status);

}  // namespace lineio

#endif  // LINEIO_PROGRAM_FRAME_H_
