/*
 * Carries a program from its arguments to its exit status. start_program prepares the host and
 * either returns or ends the run over an argument; after that, check_io turns a pending error into
 * a stop, and end_program closes a normal run. Both endings meet in leave, where a noted
 * Ctrl-Break overrides the status.
 */
#include "lineio/program_frame.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "lineio/text_line_file.h"

#if !defined(PROGRAM_VERSION)
#error "PROGRAM_VERSION must name the version"
#endif

namespace lineio {

namespace {

// Holds the caller's address, not a copy, so the ProgramInfo must live until end_program reads it
// for the notice. While it is null, no notice is written.
const ProgramInfo* running = nullptr;

// snprintf returns the length the whole text would have had, so n can exceed the buffer: 600 for a
// 512-byte array writes 511 bytes, leaving out the terminator. A negative n, a formatting failure,
// writes nothing.
template <std::size_t N>
void write_text(Stream stream, const char (&text)[N], int n) {
  if (n > 0) host_write_stream(stream, text, std::min(n, static_cast<int>(N) - 1));
}

[[noreturn]] void leave(int status) {
  write_whole_blocks();
  if (host_break_noted()) {
    host_write_stream(Stream::errors, "^C\r\n", 4);
    host_exit(kBreakStatus);
  }
  host_exit(status);
}

// Needs argc above 1, since it reads argv[1] at once. Its exits go straight to host_exit, so a
// noted Ctrl-Break does not change their status.
[[noreturn]] void take_arguments(const ProgramInfo& program, int argc, const char* const* argv) {
  char text[1024];
  const char* const argument = argv[1];
  if (argc == 2 && std::strcmp(argument, "--help") == 0) {
    const int n = std::snprintf(
        text, sizeof text,
        "Usage: %s%s%s%s%s takes no arguments; --help and --version alone print this text and "
        "the version.%sThe manual: man %s%s",
        program.name, kHostLineEnd, program.summary, kHostLineEnd, program.name, kHostLineEnd,
        program.name, kHostLineEnd);
    write_text(Stream::output, text, n);
    host_exit(0);
  }
  if (argc == 2 && std::strcmp(argument, "--version") == 0) {
    const int n =
        std::snprintf(text, sizeof text, "%s %s%s", program.name, PROGRAM_VERSION, kHostLineEnd);
    write_text(Stream::output, text, n);
    host_exit(0);
  }
  // Name the first argument that is not an option, or else the option that came second.
  const char* unknown = argc > 2 ? argv[2] : argument;
  // For "--help --version" the loop finds no stranger and the second option is named; for "--help
  // x" it names x.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0) {
      unknown = argv[i];
      break;
    }
  }
  const int n = std::snprintf(text, sizeof text, "%s: unknown argument '%s'; see '%s --help'%s",
                              program.name, unknown, program.name, kHostLineEnd);
  write_text(Stream::errors, text, n);
  host_exit(kArgumentStatus);
}

void tell_cuts(const ProgramInfo& program, const LineCuts& cuts) {
  char text[512];
  int n = 0;
  if (cuts.cut == 1) {
    n = std::snprintf(text, sizeof text,
                      "%s: 1 line did not fit in %d bytes and was cut: line %" PRId64 " of %s.%s",
                      program.name, program.capacity, cuts.first, program.input, kHostLineEnd);
  } else {
    n = std::snprintf(text, sizeof text,
                      "%s: %" PRId64
                      " lines did not fit in %d bytes and were cut; the first is "
                      "line %" PRId64 " of %s.%s",
                      program.name, cuts.cut, program.capacity, cuts.first, program.input,
                      kHostLineEnd);
  }
  // A first message that was truncated leaves n at or past the buffer's size, where text + n would
  // point outside it and the remaining size would wrap around.
  if (program.lf_advice && cuts.first_has_lf && n > 0 && n < static_cast<int>(sizeof text)) {
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                       "%s: %s seems to have LF line ends; make them CR LF first, for example "
                       "with: unix2dos -n FILE %s%s",
                       program.name, program.input, program.input, kHostLineEnd);
  }
  write_text(Stream::errors, text, n);
}

}  // namespace

void start_program(const ProgramInfo& program, int argc, const char* const* argv) {
  host_start();
  running = &program;
  if (argc > 1) take_arguments(program, argc, argv);
}

// The default arguments are evaluated at the call, so file and line name the caller's check.
void check_io(const char* file, int line) {
  if (pending_error != 0) stop_with_error(pending_error, file, line);
}

void stop_with_error(int number, const char* file, int line) {
  if (!host_break_noted()) {
    char report[512];
    // The low byte serves both the report and the status, so the two agree; error 5 prints as 005.
    const int n = std::snprintf(report, sizeof report, "Runtime error %03d at %s:%d.\r\n",
                                number & 0xFF, file, line);
    write_text(Stream::output, report, n);
  }
  leave(number & 0xFF);
}

// The notice goes out before leave, which does not return. Testing cut here lets tell_cuts take
// any count other than 1 as a plural.
void end_program(int status, const LineCuts& cuts) {
  if (cuts.cut > 0 && running != nullptr && !host_break_noted()) tell_cuts(*running, cuts);
  leave(status);
}

}  // namespace lineio
