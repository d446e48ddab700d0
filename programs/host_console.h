// The host's process and console services, in the terms the program frame needs: the
// standard handles, the break keys, messages to standard output and error, and the exit.
//
// Each host has its own file (host_console_posix.cpp, host_console_win32.cpp,
// host_console_dos.cpp). The break keys: Ctrl-C (SIGINT, CTRL_C_EVENT, int 23h) ends the
// program at once with kBreakStatus; Ctrl-Break (SIGQUIT, CTRL_BREAK_EVENT, int 1Bh) is only
// noted. A key that the parent left ignored or disabled stays so.

#ifndef PROGRAMS_HOST_CONSOLE_H_
#define PROGRAMS_HOST_CONSOLE_H_

#include "programs/host_words.h"

namespace packtext::programs {

inline constexpr int kBreakStatus = 255;

enum class Stream { output, errors };

// The host's own line end for messages to people (reports keep CR LF on every host).
extern const char* const kHostLineEnd;

// What messages to people say on this host: its own of those in host_words.h.
extern const HostWords kHostWords;

// Opens each closed standard handle on the null device, so that no file of the program takes
// its number, and sets up the break keys. Called once, first. Returns the error number of a
// handle that could not be filled, which must stop the program before it opens a file.
int host_start();

bool host_break_noted();

// Writes the bytes as they are; returns 0, or the error number of the write that failed.
int host_write_stream(Stream stream, const char* text, int n);

// Where a report names a check by its code address (DOS): the code segment of the program,
// counted from its start, for "SSSS:OOOO" with the offset of the address right after the
// call of the check. -1 where a report names the check's source place ("path:line").
int host_code_segment();

// Whether standard output leads to the file of that name: the same file, pipe or device,
// by whatever name or link.
bool host_output_is(const char* name);

[[noreturn]] void host_exit(int status);

}  // namespace packtext::programs

#endif  // PROGRAMS_HOST_CONSOLE_H_
