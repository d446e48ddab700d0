// The host's file services, in the terms the line files need: open for reading, create for
// writing, read, write, close. Every call answers with an error number of this system (0 for
// success), mapped from the host's own error by this table, the one place it stands:
//
//   number  POSIX errno                          Win32 error
//   2       ENOENT                               FILE_NOT_FOUND
//   3       ENOTDIR, ELOOP, ENAMETOOLONG         PATH_NOT_FOUND, INVALID_DRIVE, INVALID_NAME,
//                                                BAD_PATHNAME, FILENAME_EXCED_RANGE, DIRECTORY
//   4       EMFILE, ENFILE                       TOO_MANY_OPEN_FILES
//   5       EACCES, EPERM, EISDIR, ETXTBSY       ACCESS_DENIED, SHARING_VIOLATION,
//                                                LOCK_VIOLATION
//   6       EBADF                                INVALID_HANDLE
//   101     ENOSPC, EDQUOT, EFBIG                HANDLE_DISK_FULL, DISK_FULL, quota exceeded,
//                                                FILE_TOO_LARGE
//   150+    EROFS as 150; ENXIO, ENODEV and      the device errors WRITE_PROTECT (19) to
//           ENOMEDIUM as 152                     GEN_FAILURE (31) as 150 to 162, and
//                                                DEV_NOT_EXIST as 152
//   160     EIO on a file being written          IO_DEVICE on a file being written
//   161     EIO on a file being read             IO_DEVICE on a file being read
//   162     any other error                      any other error
//
// Besides: 5 for a folder in place of a file and for the refusals below, and 101 for a write
// that stores nothing. Each host has its own file pair (host_file_posix.cpp,
// host_file_win32.cpp). Interrupted calls are resumed.

#ifndef PROGRAMS_HOST_FILE_H_
#define PROGRAMS_HOST_FILE_H_

#include <cstdint>

namespace packtext::programs {

inline constexpr int kErrorDiskFull = 101;
inline constexpr int kErrorTooManyFiles = 4;
inline constexpr int kErrorAccessDenied = 5;

// The host's own error code (errno, GetLastError) as a number of this system, by the table
// above.
int map_host_error(long host_error, bool writing);

// Why an output was refused with kErrorAccessDenied where the host itself would have let it
// be written.
enum class Refusal : std::uint8_t {
  none,
  same_file,     // it is the input by another name
  dangling_link  // a symbolic link to nothing, through which a file would be made elsewhere
};

struct HostFile {
  std::intptr_t handle = 0;  // while open
  bool writing = false;
  bool regular = false;  // a disk file
  bool pipe = false;     // a pipe or socket; neither is a terminal or another device
  bool block = false;    // a block device, such as a disk
  // Which file it is, whatever name it was opened by: device and inode, or volume serial
  // number and file index; for a block device, also the device it stands for.
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t device = 0;
  unsigned permissions = 0;  // its permission bits, where the host has them
  bool empty = false;        // a disk file known to hold nothing when it was opened
};

int host_open_read(const char* name, HostFile& file);

// Creates the file, or empties an existing one. A symbolic link to nothing is refused with 5
// and nothing is made; a link to a file or device is written through. With an input: an
// output that is the input itself, by any name or link, is refused with 5 before anything is
// emptied (a regular file, a pipe, or a block device by the device it stands for; another
// device, such as a terminal or the null device, may be both), and a new file is made no
// more open than a regular input (its permission bits and owner read and write, within 0666,
// less the umask). An existing file keeps its mode and owner. refusal tells which refusal
// it was, if any.
int host_create_write(const char* name, const HostFile* input, HostFile& file, Refusal& refusal);

// Reads up to n bytes; got becomes 0 at the end of the file.
int host_read(const HostFile& file, std::uint8_t* bytes, int n, int& got);
// Writes all n bytes or fails.
int host_write(const HostFile& file, const std::uint8_t* bytes, int n);
int host_close(HostFile& file);

// Asks the host to let a pipe hold at least this many bytes between its two ends, so that
// each side meets the other less often; a wider pipe, or one the host will not widen, stays
// as it was.
void host_widen_pipe(const HostFile& file, int bytes);

}  // namespace packtext::programs

#endif  // PROGRAMS_HOST_FILE_H_
