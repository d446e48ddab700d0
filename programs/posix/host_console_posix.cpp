// The process and console services on a POSIX host. SIGXFSZ and SIGPIPE are ignored, so that
// a file-size limit, or an output pipe that nobody reads any more, fails the write that meets
// it and the program stops with a report.

#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "programs/host_console.h"
#include "programs/host_file.h"

namespace packtext::programs {

const char* const kHostLineEnd = "\n";
const HostWords kHostWords = kPosixWords;

namespace {

volatile std::sig_atomic_t break_noted = 0;

extern "C" void on_interrupt(int /*signal*/) {
  _exit(kBreakStatus);
}

extern "C" void on_break(int /*signal*/) {
  break_noted = 1;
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

}  // namespace

int host_start() {
  catch_signal(SIGINT, on_interrupt);
  catch_signal(SIGQUIT, on_break);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  // In order, so that each open takes the lowest free number: the closed one.
  for (int handle = 0; handle <= 2; ++handle) {
    if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    if (::open(kHostWords.null_device, O_RDWR) != handle) return map_host_error(errno, false);
  }
  return 0;
}

bool host_break_noted() {
  return break_noted != 0;
}

int host_write_stream(Stream stream, const char* text, int n) {
  const int handle = stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO;
  while (n > 0) {
    const ssize_t count = ::write(handle, text, static_cast<std::size_t>(n));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return map_host_error(errno, true);
    if (count == 0) return kErrorDiskFull;
    text += count;
    n -= static_cast<int>(count);
  }
  return 0;
}

bool host_output_is(const char* name) {
  struct stat output {};
  struct stat file {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && ::stat(name, &file) == 0 &&
         output.st_dev == file.st_dev && output.st_ino == file.st_ino;
}

int host_code_segment() {
  return -1;
}

void host_exit(int status) {
  _exit(status);
}

}  // namespace packtext::programs
