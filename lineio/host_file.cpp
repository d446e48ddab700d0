#include "lineio/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lineio {

int map_host_error(int host_errno, bool writing) {
  switch (host_errno) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case EROFS:
      return 150;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return 152;
    case EIO:
      return writing ? 160 : 161;
    default:
      return 162;
  }
}

namespace {

int open_file(const char* name, int flags, HostFile& file) {
  const bool writing = (flags & O_WRONLY) != 0;
  int handle = 0;
  do {
    handle = ::open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return map_host_error(errno, writing);
  struct stat status {};
  if (::fstat(handle, &status) != 0) {
    const int error = map_host_error(errno, writing);
    ::close(handle);
    return error;
  }
  // A directory opens on this host, but it is no file to read lines from.
  if (S_ISDIR(status.st_mode)) {
    ::close(handle);
    return 5;
  }
  file.handle = handle;
  file.writing = writing;
  file.regular = S_ISREG(status.st_mode);
  return 0;
}

}  // namespace

int host_open_read(const char* name, HostFile& file) {
  return open_file(name, O_RDONLY, file);
}

int host_create_write(const char* name, HostFile& file) {
  return open_file(name, O_WRONLY | O_CREAT | O_TRUNC, file);
}

int host_read(const HostFile& file, std::uint8_t* bytes, int n, int& got) {
  ssize_t count = 0;
  do {
    count = ::read(file.handle, bytes, static_cast<std::size_t>(n));
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    got = 0;
    return map_host_error(errno, false);
  }
  got = static_cast<int>(count);
  return 0;
}

int host_write(const HostFile& file, const std::uint8_t* bytes, int n) {
  // A write that stores part of the bytes is followed by one for the rest: the host then
  // names the reason (a full disk, a file-size limit), or stores the rest after a signal.
  while (n > 0) {
    const ssize_t count = ::write(file.handle, bytes, static_cast<std::size_t>(n));
    if (count < 0) {
      if (errno == EINTR) continue;
      return map_host_error(errno, true);
    }
    if (count == 0) return kErrorDiskFull;
    bytes += count;
    n -= static_cast<int>(count);
  }
  return 0;
}

int host_close(HostFile& file) {
  const int handle = file.handle;
  file.handle = -1;
  // On this host the handle is gone after an interrupted close; calling again could close
  // a handle opened since.
  if (::close(handle) != 0 && errno != EINTR) return map_host_error(errno, file.writing);
  return 0;
}

}  // namespace lineio
