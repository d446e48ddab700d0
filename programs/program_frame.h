// The program frame: start, normal end, and the stop on the first failed file operation.
//
// Every file operation is followed by check_io, which ends the program with the report
// "Runtime error NNN at path:line." and CR LF on standard output, and the error number as
// exit status, when the operation failed. The location is the source place of that check,
// relative to the project's root; on DOS it is the code address right after the call of the
// check, as segment and offset ("Runtime error 002 at 0000:01A3."). When standard output leads to
// the program's output file, the report goes to standard error instead, so that it never lands in
// the data. A line on standard error then says in words what failed, on which file, and its likely
// cause.
//
// Break keys: Ctrl-C ends the program at once with status 255 and no report. Ctrl-Break is
// noted and acted on only at the end, normal or failed: "^C" and a line end go to standard
// error and the status is 255 instead of whatever was due, report and notices included.

#ifndef PROGRAMS_PROGRAM_FRAME_H_
#define PROGRAMS_PROGRAM_FRAME_H_

#include "lineio/line_notes.h"
#include "programs/host_console.h"

namespace packtext::programs {

// The status of a run that was given arguments it does not take, or could not write its
// help or version.
inline constexpr int kArgumentStatus = 1;

struct ProgramInfo {
  const char* name;     // "pack"
  const char* summary;  // what it does, one sentence
  const char* input;    // the file it reads
  const char* output;   // the file it writes
  const char* example;  // a file of one's own to give it as its input: "notes.txt"
  // The same done with the command over files by name and standard input: "notes.txt", or
  // "-d notes.txt.w", said where an input is missing.
  const char* command_example;
};

// The first thing a program does: fills closed standard handles, sets up the break keys and
// takes the arguments, all before any file is opened. A handle that cannot be filled stops the
// program with the report of that failure. "--help" or "-h", and "--version", alone print
// their text and end the program with 0; any other argument ends it with kArgumentStatus and
// one line on standard error.
void start_program(const ProgramInfo& program, int argc, const char* const* argv,
                   const char* file = __builtin_FILE(), int line = __builtin_LINE());

void check_io(const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Where a check stands: its source place, and the code address right after its call.
struct CheckPlace {
  const char* file;
  int line;
  const void* after_call;
};

[[noreturn]] void stop_with_error(int number, const CheckPlace& place);

[[noreturn]] void end_program(int status);

// A line of a notice at the normal end: the program's name, the text and a line end, on
// standard error; nothing once a break key is noted.
[[gnu::format(printf, 1, 2)]] void write_notice(const char* format, ...);
// Enough for the longest line of a notice.
inline constexpr int kNoticeBytes = 256;

}  // namespace packtext::programs

#endif  // PROGRAMS_PROGRAM_FRAME_H_
