#include "lineio/program_frame.h"

#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "lineio/text_line_file.h"

namespace lineio {

namespace {

volatile std::sig_atomic_t break_noted = 0;

extern "C" void on_interrupt(int /*signal*/) {
  _exit(kBreakStatus);
}

extern "C" void on_break(int /*signal*/) {
  break_noted = 1;
}

void write_all(int handle, const char* text, int n) {
  while (n > 0) {
    const ssize_t count = ::write(handle, text, static_cast<std::size_t>(n));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    text += count;
    n -= static_cast<int>(count);
  }
}

// Installs the handler unless the parent left the signal ignored.
void catch_signal(int signal, void (*handler)(int)) {
  struct sigaction action {};
  if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

[[noreturn]] void leave(int status) {
  write_whole_blocks();
  if (break_noted != 0) {
    write_all(STDERR_FILENO, "^C\r\n", 4);
    _exit(kBreakStatus);
  }
  _exit(status);
}

}  // namespace

void start_program() {
  catch_signal(SIGINT, on_interrupt);
  catch_signal(SIGQUIT, on_break);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

void check_io(const char* file, int line) {
  if (pending_error != 0) stop_with_error(pending_error, file, line);
}

void stop_with_error(int number, const char* file, int line) {
  if (break_noted == 0) {
    char report[512];
    const int n = std::snprintf(report, sizeof report, "Runtime error %03d at %s:%d.\r\n",
                                number & 0xFF, file, line);
    if (n > 0) write_all(STDOUT_FILENO, report, std::min(n, static_cast<int>(sizeof report) - 1));
  }
  leave(number & 0xFF);
}

void end_program(int status) {
  leave(status);
}

}  // namespace lineio
