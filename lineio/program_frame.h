// The program frame: start, normal end, and the stop on the first failed file operation.
//
// Every file operation is followed by check_io, which ends the program with the report
// "Runtime error NNN at path:line." and CR LF on standard output, and the error number as
// exit status, when the operation failed. The location is the source place of that check,
// relative to the project's root: the check that found the failure, which for a write in bulk
// can be a later write, the close, or a read that hands the bulk over first.
//
// Break keys: Ctrl-C ends the program at once with status 255 and no report. Ctrl-Break is
// noted and acted on only at the end, normal or failed: "^C" and a line end go to standard
// error and the status is 255 instead of whatever was due, report and notice included.

#ifndef LINEIO_PROGRAM_FRAME_H_
#define LINEIO_PROGRAM_FRAME_H_

#include "lineio/host_console.h"
#include "lineio/line_text.h"

namespace lineio {

// The status of a run that was given an argument it does not know.
inline constexpr int kArgumentStatus = 1;

struct ProgramInfo {
  const char* name;     // "pack"
  const char* summary;  // what it does, one sentence
  const char* input;    // the file it reads
  int capacity;         // of its lines
  bool lf_advice;       // whether a cut line with LF bytes means an input with LF line ends
};

// The first thing a program does: fills closed standard handles, sets up the break keys and
// takes the arguments. "--help" and "--version" alone print their text and end the program
// with 0; any other argument ends it with kArgumentStatus and one line on standard error. In
// each case before any file is opened.
void start_program(const ProgramInfo& program, int argc, const char* const* argv);

void check_io(const char* file = __builtin_FILE(), int line = __builtin_LINE());

[[noreturn]] void stop_with_error(int number, const char* file, int line);

// The normal end. When lines were cut, the notice on standard error says how many and which
// came first.
[[noreturn]] void end_program(int status, const LineCuts& cuts = {});

}  // namespace lineio

#endif  // LINEIO_PROGRAM_FRAME_H_
