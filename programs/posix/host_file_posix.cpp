// The file services on a POSIX host, with errno mapped by the table of host_file.h.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "programs/host_file.h"

namespace packtext::programs {

int map_host_error(long host_error, bool writing) {
  switch (host_error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kErrorAccessDenied;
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
#if defined(ENOMEDIUM)
    case ENOMEDIUM:
#endif
      return 152;
    case EIO:
      return writing ? 160 : 161;
    default:
      return 162;
  }
}

namespace {

int fail_and_close(int handle, int error) {
  ::close(handle);
  return error;
}

int open_file(const char* name, int flags, mode_t mode, HostFile& file) {
  const bool writing = (flags & O_WRONLY) != 0;
  int handle = 0;
  do {
    handle = ::open(name, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return map_host_error(errno, writing);
  struct stat status {};
  if (::fstat(handle, &status) != 0) return fail_and_close(handle, map_host_error(errno, writing));
  // A directory opens on this host, but it is no file to read lines from.
  if (S_ISDIR(status.st_mode)) return fail_and_close(handle, kErrorAccessDenied);
  file.handle = handle;
  file.writing = writing;
  file.regular = S_ISREG(status.st_mode);
  file.pipe = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
  file.block = S_ISBLK(status.st_mode);
  file.volume = static_cast<std::uint64_t>(status.st_dev);
  file.index = static_cast<std::uint64_t>(status.st_ino);
  file.device = static_cast<std::uint64_t>(status.st_rdev);
  file.permissions = static_cast<unsigned>(status.st_mode & 07777);
  file.empty = file.regular && status.st_size == 0;
  return 0;
}

}  // namespace

int host_open_read(const char* name, HostFile& file) {
  return open_file(name, O_RDONLY, 0, file);
}

int host_create_write(const char* name, const HostFile* input, HostFile& file, Refusal& refusal) {
  refusal = Refusal::none;
  // A pipe or a terminal has no mode worth passing on to a file.
  const mode_t mode =
      input != nullptr && input->regular ? ((input->permissions | 0600) & 0666) : 0666;
  // Not emptied at the open: it may be the input under another name. A new file is made
  // with O_EXCL, which makes nothing through a symbolic link: one to nothing would have the
  // file made wherever it points, as another user of a shared folder chose.
  HostFile opened;
  int error = 0;
  for (int tries = 0; tries < 3; ++tries) {
    error = open_file(name, O_WRONLY, 0, opened);
    if (error != 2) break;
    error = open_file(name, O_WRONLY | O_CREAT | O_EXCL, mode, opened);
    // open_file returns straight after an open that failed, so errno is still the open's.
    if (error == 0 || errno != EEXIST) break;
    struct stat link {};
    if (::lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
      refusal = Refusal::dangling_link;
      return kErrorAccessDenied;
    }
    // Made by another program since the first open: open it as it is.
  }
  if (error != 0) return error;
  const auto handle = static_cast<int>(opened.handle);
  // A file would be emptied, a pipe would feed itself, and a disk would be written over
  // while it is read; a device such as /dev/null or a terminal is no harm as both.
  if (input != nullptr && (((opened.regular || opened.pipe) && opened.volume == input->volume &&
                            opened.index == input->index) ||
                           (opened.block && input->block && opened.device == input->device))) {
    refusal = Refusal::same_file;
    return fail_and_close(handle, kErrorAccessDenied);
  }
  // Only a regular file holds anything to empty; a device or pipe is written as it is. A new
  // file is left alone: emptying it would change nothing, yet some file systems (ext4) take
  // a file emptied by truncation for one being replaced, and write it all out at its close.
  if (opened.regular && !opened.empty) {
    int result = 0;
    do {
      result = ::ftruncate(handle, 0);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return fail_and_close(handle, map_host_error(errno, true));
  }
  file = opened;
  return 0;
}

int host_read(const HostFile& file, std::uint8_t* bytes, int n, int& got) {
  ssize_t count = 0;
  do {
    count = ::read(static_cast<int>(file.handle), bytes, static_cast<std::size_t>(n));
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
    const ssize_t count =
        ::write(static_cast<int>(file.handle), bytes, static_cast<std::size_t>(n));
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
  const auto handle = static_cast<int>(file.handle);
  file.handle = -1;
  // On this host the handle is gone after an interrupted close; calling again could close
  // a handle opened since.
  if (::close(handle) != 0 && errno != EINTR) return map_host_error(errno, file.writing);
  return 0;
}

void host_widen_pipe(const HostFile& file, int bytes) {
  // Linux alone has the calls. Setting the size could narrow a pipe that the other side
  // widened; a refusal (a socket, or this user past pipe-max-size or pipe-user-pages-soft)
  // leaves the pipe as it is.
#if defined(F_SETPIPE_SZ)
  const auto handle = static_cast<int>(file.handle);
  if (::fcntl(handle, F_GETPIPE_SZ) < bytes) ::fcntl(handle, F_SETPIPE_SZ, bytes);
#else
  static_cast<void>(file);
  static_cast<void>(bytes);
#endif
}

}  // namespace packtext::programs
