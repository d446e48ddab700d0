// The file services on Windows, through the Win32 API and never the C runtime, whose text
// mode would drop CRs, stop at Ctrl-Z and add CRs of its own. GetLastError's numbers, which
// are this system's own below 32, are mapped by the table of host_file.h.
//
// Windows has no permission bits: a new file gets what its folder gives new files.

#include <windows.h>

#include <array>

#include "programs/host_file.h"

namespace packtext::programs {

namespace {

// Not in every SDK's winerror.h.
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

}  // namespace

int map_host_error(long host_error, bool writing) {
  constexpr DWORD kFirstDeviceError = ERROR_WRITE_PROTECT;  // 19, as 150
  const auto error = static_cast<DWORD>(host_error);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return 2;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return 3;
    case ERROR_TOO_MANY_OPEN_FILES:
      return 4;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kErrorAccessDenied;
    case ERROR_INVALID_HANDLE:
      return 6;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case kErrorDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE:
      return kErrorDiskFull;
    case ERROR_DEV_NOT_EXIST:
      return 152;
    case ERROR_IO_DEVICE:
      return writing ? 160 : 161;
    default:
      if (error >= kFirstDeviceError && error <= ERROR_GEN_FAILURE) {
        return 150 + static_cast<int>(error - kFirstDeviceError);
      }
      return 162;
  }
}

namespace {

int last_error(bool writing) {
  return map_host_error(static_cast<long>(GetLastError()), writing);
}

// The names here are ASCII: the programs' own fixed names, and the tests' paths.
bool widen(const char* name, std::array<wchar_t, MAX_PATH + 1>& wide) {
  std::size_t n = 0;
  for (; name[n] != '\0'; ++n) {
    if (n + 1 >= wide.size()) return false;
    wide[n] = static_cast<unsigned char>(name[n]);
  }
  wide[n] = L'\0';
  return true;
}

int fail_and_close(HANDLE handle, int error) {
  CloseHandle(handle);
  return error;
}

// Opens an existing file, or with CREATE_NEW makes a new one for writing.
int open_file(const char* name, bool writing, DWORD disposition, HostFile& file) {
  std::array<wchar_t, MAX_PATH + 1> wide{};
  if (!widen(name, wide)) return map_host_error(ERROR_FILENAME_EXCED_RANGE, writing);
  // Others may go on reading, and writing too while this is the input, as under POSIX; a
  // folder does not open without FILE_FLAG_BACKUP_SEMANTICS, and fails with 5.
  const DWORD access = writing ? GENERIC_WRITE : GENERIC_READ;
  const DWORD sharing =
      writing ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(wide.data(), access, sharing, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_error(writing);
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return fail_and_close(handle, last_error(writing));
  }
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  file.writing = writing;
  file.regular = type == FILE_TYPE_DISK;
  file.pipe = type == FILE_TYPE_PIPE;
  file.volume = 0;
  file.index = 0;
  file.permissions = 0;
  // Only a disk file has an identity; a pipe or a device is never the input's.
  BY_HANDLE_FILE_INFORMATION information{};
  if (file.regular && GetFileInformationByHandle(handle, &information) != 0) {
    file.volume = information.dwVolumeSerialNumber;
    file.index =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  }
  return 0;
}

// HostFile keeps the handle as the integer it also is on POSIX hosts.
HANDLE handle_of(const HostFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

int host_open_read(const char* name, HostFile& file) {
  return open_file(name, false, OPEN_EXISTING, file);
}

int host_create_write(const char* name, const HostFile* input, HostFile& file, Refusal& refusal) {
  refusal = Refusal::none;
  // Not emptied at the open: it may be the input under another name. A name that is there
  // but opens to nothing is a symbolic link to nothing, which would have the file made
  // wherever it points.
  HostFile opened;
  int error = open_file(name, true, OPEN_EXISTING, opened);
  if (error == 2) {
    std::array<wchar_t, MAX_PATH + 1> wide{};
    const DWORD attributes =
        widen(name, wide) ? GetFileAttributesW(wide.data()) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      refusal = Refusal::dangling_link;
      return kErrorAccessDenied;
    }
    error = open_file(name, true, CREATE_NEW, opened);
  }
  if (error != 0) return error;
  HANDLE handle = handle_of(opened);
  if (input != nullptr && input->regular && opened.regular && opened.volume == input->volume &&
      opened.index == input->index) {
    refusal = Refusal::same_file;
    return fail_and_close(handle, kErrorAccessDenied);
  }
  // Only a disk file holds anything to empty; a device or pipe is written as it is.
  if (opened.regular && SetEndOfFile(handle) == 0) {
    return fail_and_close(handle, last_error(true));
  }
  file = opened;
  return 0;
}

int host_read(const HostFile& file, std::uint8_t* bytes, int n, int& got) {
  DWORD count = 0;
  got = 0;
  if (ReadFile(handle_of(file), bytes, static_cast<DWORD>(n), &count, nullptr) == 0) {
    const DWORD error = GetLastError();
    // A pipe whose writer has closed its end has come to its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return map_host_error(error, false);
  }
  got = static_cast<int>(count);
  return 0;
}

int host_write(const HostFile& file, const std::uint8_t* bytes, int n) {
  // A write that stores part of the bytes is followed by one for the rest, which names the
  // reason if there is one.
  while (n > 0) {
    DWORD count = 0;
    if (WriteFile(handle_of(file), bytes, static_cast<DWORD>(n), &count, nullptr) == 0) {
      return last_error(true);
    }
    if (count == 0) return kErrorDiskFull;
    bytes += count;
    n -= static_cast<int>(count);
  }
  return 0;
}

int host_close(HostFile& file) {
  HANDLE handle = handle_of(file);
  file.handle = -1;
  if (CloseHandle(handle) == 0) return last_error(file.writing);
  return 0;
}

// A named pipe's buffers are fixed by the side that creates it.
void host_widen_pipe(const HostFile& /*file*/, int /*bytes*/) {}

}  // namespace packtext::programs
