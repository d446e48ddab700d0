// The services for files by name on Windows, over the C runtime's handles and the Win32 calls
// for what it lacks: which file a name is, its times, folders, and renames. Errors are Win32
// error numbers (the runtime's own are taken from _doserrno).

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstring>
#include <system_error>

#include "programs/host_tree.h"

namespace packtext::programs {

namespace {

// Set by tree_on_interrupt and read by on_control on another thread; null means there is nothing
// to clean up.
void (*interrupt_cleanup)() = nullptr;

// The system runs this on a thread of its own while the program's threads go on, so the cleanup
// must not count on them having stopped. It runs for every console control event, Ctrl-Break and
// closing the console included.
BOOL WINAPI on_control(DWORD /*event*/) {
  if (interrupt_cleanup != nullptr) interrupt_cleanup();
  return FALSE;  // the next handler, Windows' own, ends the program
}

int fd_of(TreeFile file) {
  return static_cast<int>(file.handle);
}

// The Win32 handle under a runtime's file number.
HANDLE os_handle(TreeFile file) {
  // The runtime still owns this handle: it is only borrowed for Win32 calls, and tree_close ends
  // it through the file number.
  return reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
      _get_osfhandle(fd_of(file)));
}

// Call this straight after the runtime call that failed. The general failure number stands in for
// a zero _doserrno, since callers read 0 as success.
int runtime_error() {
  return static_cast<int>(_doserrno != 0 ? _doserrno : ERROR_GEN_FAILURE);
}

// 100 ns since 1601 to ns since 1970.
std::int64_t nanoseconds(const FILETIME& time) {
  const std::int64_t ticks =
      (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // The constant is the ticks from 1601 to 1970: 116444736010000000 ticks leave 10000000, which is
  // 1000000000 ns, one second into 1970.
  return (ticks - 116444736000000000) * 100;
}

// The inverse of nanoseconds, to the whole tick: 150 ns becomes one tick and reads back as 100.
FILETIME file_time(std::int64_t ns) {
  const std::int64_t ticks = ns / 100 + 116444736000000000;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

// A name that isn't there is no error: the result is 0 and the entry stays as reset. Other
// failures return their Win32 number.
int tree_entry(const char* name, bool follow, TreeEntry& entry) {
  entry = {};
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0
                                                                          : static_cast<int>(error);
  }
  // Every reparse point counts as a link here, not just symbolic links.
  if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    entry.kind = TreeKind::link;
    // The open goes through the link to its target. Backup semantics let it open a folder too, and
    // any failure to open counts as a link to nothing.
    const HANDLE target =
        CreateFileA(name, 0, 7, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    entry.link_to_nothing = target == INVALID_HANDLE_VALUE;
    if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    return 0;
  }
  // No access to the contents is asked for, and share mode 7 (read 1, write 2, delete 4) lets
  // others keep the file open in any way.
  const HANDLE handle = CreateFileA(name, FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (!known) return static_cast<int>(GetLastError());
  // The folder test comes first because a folder's handle is of the disk type as well.
  entry.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TreeKind::folder
               : type == FILE_TYPE_DISK                     ? TreeKind::regular
                                                            : TreeKind::other;
  entry.volume = information.dwVolumeSerialNumber;
  // The two halves make one number: high 1 and low 2 give 0x100000002. Together with the volume it
  // tells whether two names are the same file.
  entry.index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  entry.size =
      (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  entry.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  entry.modified_ns = nanoseconds(information.ftLastWriteTime);
  return 0;
}

// Fills in the kind, and for a disk file its volume and index; size, mode and time stay as reset.
int tree_file_entry(TreeFile file, TreeEntry& entry) {
  entry = {};
  const HANDLE handle = os_handle(file);
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    entry.kind = TreeKind::other;
    return 0;
  }
  if (GetFileInformationByHandle(handle, &information) == 0) {
    return static_cast<int>(GetLastError());
  }
  entry.kind = TreeKind::regular;
  entry.volume = information.dwVolumeSerialNumber;
  entry.index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return 0;
}

int tree_list(const char* folder, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((std::string(folder) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  // The first entry came with FindFirstFileA, so it is handled before the next is asked for.
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileA(search, &found) != 0);
  // Taken before FindClose, which may change the last error. Running out of entries is the normal
  // end.
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

int tree_open_read(const char* name, TreeFile& file) {
  // Binary mode keeps CRs and Ctrl-Z as plain bytes, and child processes don't inherit the handle.
  const int fd = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return runtime_error();
  file.handle = fd;
  return 0;
}

void tree_fill_standard_streams() {
  for (int handle = 0; handle <= 2; ++handle) {
    if (_get_osfhandle(handle) != -1) continue;
    // The runtime gives the lowest free number, so this is usually the missing one itself;
    // otherwise it is copied there and the spare closed.
    const int fd = _open("NUL", _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (fd >= 0 && fd != handle) {
      _dup2(fd, handle);
      _close(fd);
    }
  }
}

// Opens only an existing file and doesn't empty it: old bytes past the last one written remain.
int tree_open_write(const char* name, TreeFile& file) {
  const int fd = _open(name, _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return runtime_error();
  file.handle = fd;
  return 0;
}

// Fails if the name exists, with a number that tree_is_exists_error knows.
int tree_create_new(const char* name, TreeFile& file) {
  const int fd =
      _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return runtime_error();
  file.handle = fd;
  return 0;
}

int tree_read(TreeFile file, void* bytes, std::size_t size, std::size_t& got) {
  // _read returns its count as an int, so a request is capped at 1 GiB; callers must accept fewer
  // bytes than they asked for.
  const unsigned asked = size > 0x40000000 ? 0x40000000 : static_cast<unsigned>(size);
  const int n = _read(fd_of(file), bytes, asked);
  if (n < 0) {
    // A pipe whose writer has gone is the end of its text.
    if (_doserrno == ERROR_BROKEN_PIPE) {
      got = 0;
      return 0;
    }
    return runtime_error();
  }
  got = static_cast<std::size_t>(n);
  return 0;
}

int tree_write_all(TreeFile file, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const unsigned asked = size > 0x40000000 ? 0x40000000 : static_cast<unsigned>(size);
    const int n = _write(fd_of(file), at, asked);
    if (n < 0) return runtime_error();
    // Without this, a write that stores nothing would repeat forever.
    if (n == 0) return ERROR_DISK_FULL;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int tree_close(TreeFile& file) {
  if (file.handle < 0) return 0;
  const int error = _close(fd_of(file)) == 0 ? 0 : runtime_error();
  // Cleared even when the close fails, so a second call does nothing and returns 0.
  file.handle = -1;
  return error;
}

// Binary mode stays set on the stream, so line ends are the caller's affair, as in
// tree_write_text.
TreeFile tree_standard(int which) {
  _setmode(which, _O_BINARY);
  return TreeFile{which};
}

bool tree_is_terminal(TreeFile file) {
  return _isatty(fd_of(file)) != 0;
}

bool tree_errors_to_terminal() {
  return _isatty(2) != 0;
}

// Only the modification time is carried over; the null arguments leave creation and access times
// alone, and entry.mode isn't applied.
int tree_take_attributes(TreeFile file, const TreeEntry& entry) {
  const HANDLE handle = os_handle(file);
  const FILETIME modified = file_time(entry.modified_ns);
  if (SetFileTime(handle, nullptr, nullptr, &modified) == 0) {
    return static_cast<int>(GetLastError());
  }
  return 0;
}

int tree_take_default_mode(TreeFile /*file*/) {
  return 0;  // a new file is writable by default
}

// Without replace, an existing target makes the move fail. Neither flag value allows copying, so a
// file can't be moved to another volume.
int tree_rename(const char* from, const char* to, bool replace) {
  return MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0
             ? 0
             : static_cast<int>(GetLastError());
}

int tree_remove(const char* name) {
  // A read-only file is one the user may still remove, as the runtime's remove does not.
  SetFileAttributesA(name, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(name) != 0 ? 0 : static_cast<int>(GetLastError());
}

std::string tree_error_words(int error) {
  std::string words = std::system_category().message(error);
  // Drops the end of the system's sentence: "Access is denied." and its line end become "Access is
  // denied".
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

// Creating a file reports the first number, renaming onto one the second.
bool tree_is_exists_error(int error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

int tree_name_too_long_error() {
  return ERROR_FILENAME_EXCED_RANGE;
}

const char* const kTreeFolderMarks = "/\\:";

int tree_write_text(int which, const std::string& text) {
  std::string lines;
  lines.reserve(text.size() + 16);
  for (const char c : text) {
    // "a\nb\n" goes out as "a\r\nb\r\n", six bytes for four. The stream is in binary mode, so the
    // runtime adds no second CR.
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return tree_write_all(tree_standard(which), lines.data(), lines.size());
}

void tree_on_interrupt(void (*cleanup)()) {
  // Stored before the handler is installed, so an event arriving at once finds it.
  interrupt_cleanup = cleanup;
  SetConsoleCtrlHandler(on_control, TRUE);
}

// Unlike tree_remove, it leaves a read-only file in place and reports nothing.
void tree_remove_now(const char* name) {
  DeleteFileA(name);
}

}  // namespace packtext::programs
