// A library loaded into a program under test with LD_PRELOAD, which makes one call of read,
// write or close on the program's files behave as a failing device would. Only handles 3 and
// up count, so standard input, output and error (and the failure report) are never touched.
//
//   FAULT_CALL   read, write or close: the kind of call to disturb
//   FAULT_NTH    which call of that kind, counting from 1 (default 1); only that one call
//   FAULT_AFTER  instead of FAULT_NTH (read or write): the first call of that kind made once
//                this many bytes have passed through such calls, whatever their sizes
//   FAULT_ERRNO  the call answers -1 with this errno (default EIO); 0 makes a read or write
//                answer 0 and do nothing (a write that stores nothing, a read that looks like
//                the end of the file)
//   FAULT_SHORT  if 1 (read or write), the call passes on only half of the bytes, at least one
//
// FAULT_CALL=open instead makes every open of the one path FAULT_PATH fail with FAULT_ERRNO,
// such as the null device that fills a closed standard handle.
//
// A disturbed close still closes the handle, as the host releases it even when close reports
// an error. Without FAULT_CALL every call passes straight through.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

enum class Call { none, read, write, close, open };

struct Fault {
  Call call = Call::none;
  long nth = 1;
  long after = -1;  // bytes, or -1 to count calls
  int error = EIO;
  bool short_count = false;
  const char* path = "";  // of the opens to fail
  long seen = 0;          // calls
  long passed = 0;        // bytes
  bool done = false;
};

Fault fault;

using ReadFunction = ssize_t (*)(int, void*, size_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);
using CloseFunction = int (*)(int);
using OpenFunction = int (*)(const char*, int, ...);

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Looked up on first use, as another library's start-up code may call them before ours runs.
ssize_t real_read(int handle, void* bytes, size_t n) {
  static const auto next = next_definition<ReadFunction>("read");
  return next(handle, bytes, n);
}

ssize_t real_write(int handle, const void* bytes, size_t n) {
  static const auto next = next_definition<WriteFunction>("write");
  return next(handle, bytes, n);
}

int real_close(int handle) {
  static const auto next = next_definition<CloseFunction>("close");
  return next(handle);
}

int real_open(const char* name, const char* path, int flags, mode_t mode) {
  static const auto next = next_definition<OpenFunction>(name);
  return next(path, flags, mode);
}

long number_from(const char* name, long fallback) {
  const char* text = getenv(name);
  return text == nullptr || *text == '\0' ? fallback : strtol(text, nullptr, 10);
}

__attribute__((constructor)) void read_settings() {
  const char* call = getenv("FAULT_CALL");
  if (call == nullptr) return;
  if (strcmp(call, "read") == 0) fault.call = Call::read;
  if (strcmp(call, "write") == 0) fault.call = Call::write;
  if (strcmp(call, "close") == 0) fault.call = Call::close;
  if (strcmp(call, "open") == 0) fault.call = Call::open;
  if (const char* path = getenv("FAULT_PATH"); path != nullptr) fault.path = path;
  fault.nth = number_from("FAULT_NTH", 1);
  fault.after = number_from("FAULT_AFTER", -1);
  fault.error = static_cast<int>(number_from("FAULT_ERRNO", EIO));
  fault.short_count = number_from("FAULT_SHORT", 0) == 1;
}

// True when this call is the one to disturb.
bool disturbed(Call call, int handle) {
  if (call != fault.call || handle < 3 || fault.done) return false;
  ++fault.seen;
  fault.done = fault.after >= 0 ? fault.passed >= fault.after : fault.seen == fault.nth;
  return fault.done;
}

// Counts the bytes of an undisturbed call that counts for disturbed.
ssize_t counted(Call call, int handle, ssize_t count) {
  if (call == fault.call && handle >= 3 && count > 0) fault.passed += count;
  return count;
}

size_t half_of(size_t n) {
  return n > 1 ? n / 2 : n;
}

}  // namespace

extern "C" ssize_t read(int handle, void* bytes, size_t n) {
  if (disturbed(Call::read, handle)) {
    if (fault.short_count) return real_read(handle, bytes, half_of(n));
    if (fault.error == 0) return 0;
    errno = fault.error;
    return -1;
  }
  return counted(Call::read, handle, real_read(handle, bytes, n));
}

extern "C" ssize_t write(int handle, const void* bytes, size_t n) {
  if (disturbed(Call::write, handle)) {
    if (fault.short_count) return real_write(handle, bytes, half_of(n));
    if (fault.error == 0) return 0;
    errno = fault.error;
    return -1;
  }
  return counted(Call::write, handle, real_write(handle, bytes, n));
}

extern "C" int close(int handle) {
  if (disturbed(Call::close, handle)) {
    real_close(handle);
    if (fault.error == 0) return 0;
    errno = fault.error;
    return -1;
  }
  return real_close(handle);
}

// The C library's open takes a mode only with O_CREAT or O_TMPFILE. The parameters keep the
// names of its own declarations, which are reserved.
#define FAULT_OPEN(name)                                                  \
  /* NOLINTNEXTLINE(bugprone-reserved-identifier) */                      \
  extern "C" int name(const char* __file, int __oflag, ...) {             \
    mode_t mode = 0;                                                      \
    if ((__oflag & O_CREAT) != 0 || (__oflag & O_TMPFILE) == O_TMPFILE) { \
      va_list rest;                                                       \
      va_start(rest, __oflag);                                            \
      mode = static_cast<mode_t>(va_arg(rest, int));                      \
      va_end(rest);                                                       \
    }                                                                     \
    if (fault.call == Call::open && strcmp(__file, fault.path) == 0) {    \
      errno = fault.error;                                                \
      return -1;                                                          \
    }                                                                     \
    return real_open(#name, __file, __oflag, mode);                       \
  }

FAULT_OPEN(open)
FAULT_OPEN(open64)
