// The host's file services, in the terms the line files need: open for reading, create for
// writing, read, write, close. Every call answers with an error number of this system (0 for
// success), mapped from the host's errno:
//
//   2 ENOENT; 3 ENOTDIR, ELOOP, ENAMETOOLONG; 4 EMFILE, ENFILE;
//   5 EACCES, EPERM, EISDIR, ETXTBSY (and opening a directory for reading);
//   6 EBADF; 101 ENOSPC, EDQUOT, EFBIG and a write that stores nothing; 150 EROFS;
//   152 ENXIO, ENODEV, ENOMEDIUM; 160 EIO on a file being written, 161 EIO on a file being
//   read; 162 anything else.
//
// Interrupted calls are resumed.

#ifndef LINEIO_HOST_FILE_H_
#define LINEIO_HOST_FILE_H_

#include <cstdint>

namespace lineio {

inline constexpr int kErrorDiskFull = 101;

// The error number for a host errno met on a file being written or read.
int map_host_error(int host_errno, bool writing);

struct HostFile {
  int handle = -1;
  bool writing = false;
  bool regular = false;  // a regular file, as opposed to a pipe, terminal or device
};

int host_open_read(const char* name, HostFile& file);
// Creates the file with mode 0666 (less the umask), or empties an existing one.
int host_create_write(const char* name, HostFile& file);
// Reads up to n bytes; got becomes 0 at the end of the file.
int host_read(const HostFile& file, std::uint8_t* bytes, int n, int& got);
// Writes all n bytes or fails.
int host_write(const HostFile& file, const std::uint8_t* bytes, int n);
int host_close(HostFile& file);

}  // namespace lineio

#endif  // LINEIO_HOST_FILE_H_
