// The host's process and console services, in the terms the program frame needs: the
// standard handles, the break keys, messages to standard output and error, and the exit.
//
// Each host has its own file (host_console_posix.cpp, host_console_win32.cpp). The break keys:
// Ctrl-C (SIGINT, CTRL_C_EVENT) ends the program at once with kBreakStatus; Ctrl-Break
// (SIGQUIT, CTRL_BREAK_EVENT) is only noted. A key that the parent left ignored or disabled
// stays so.

#ifndef LINEIO_HOST_CONSOLE_H_
#define LINEIO_HOST_CONSOLE_H_

namespace lineio {

inline constexpr int kBreakStatus = 255;

enum class Stream { output, errors };

// The host's own line end for messages to people (reports keep CR LF on every host).
extern const char* const kHostLineEnd;

// Opens each closed standard handle on the null device, so that no file of the program takes
// its number, and sets up the break keys. Called once, first.
void host_start();

bool host_break_noted();

// Writes the bytes as they are, as far as the stream takes them.
void host_write_stream(Stream stream, const char* text, int n);

[[noreturn]] void host_exit(int status);

}  // namespace lineio

#endif  // LINEIO_HOST_CONSOLE_H_
