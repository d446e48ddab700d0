// The services for files by name on a POSIX host.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX
#include <stdio.h>   // NOLINT(modernize-deprecated-headers): renameat2 is GNU
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "programs/host_tree.h"

namespace packtext::programs {

namespace {

// Wraps POSIX calls as services on names and open descriptors. A service that can fail returns 0
// or an errno value, which tree_error_words turns into text. The open and create services put a
// descriptor into a TreeFile, which the read, write, attribute and close services then take. Two
// values are shared: the cleanup function that tree_on_interrupt stores for the signal handler,
// and the creation mask that tree_take_default_mode applies.
void (*interrupt_cleanup)() = nullptr;

// The mask of new files' modes, read once before main, when no thread runs: reading it means
// setting it.
mode_t read_creation_mask() {
  // umask returns the mask it replaces, and that is the result; the 022 is in force only until the
  // second call puts the old mask back.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}
const mode_t creation_mask = read_creation_mask();

// Restoring the default action and raising the same signal makes the process die by that signal,
// so its parent sees the true cause. The signal is blocked while its handler runs, so the raised
// one takes effect on return. The cleanup runs in signal context and may use only
// async-signal-safe calls, such as the unlink in tree_remove_now.
extern "C" void on_signal(int number) {
  if (interrupt_cleanup != nullptr) interrupt_cleanup();
  ::signal(number, SIG_DFL);
  ::raise(number);
}

int fd_of(TreeFile file) {
  return static_cast<int>(file.handle);
}

void fill(const struct stat& status, TreeEntry& entry) {
  // A link shows up here only when the status came from lstat; stat reports what the link leads
  // to.
  entry.kind = S_ISREG(status.st_mode)   ? TreeKind::regular
               : S_ISDIR(status.st_mode) ? TreeKind::folder
               : S_ISLNK(status.st_mode) ? TreeKind::link
                                         : TreeKind::other;
  // Volume and index together identify a file: two names with the same pair are one file.
  entry.volume = static_cast<std::uint64_t>(status.st_dev);
  entry.index = static_cast<std::uint64_t>(status.st_ino);
  entry.size = static_cast<std::uint64_t>(status.st_size);
  // Drops the file type bits and keeps the permission, set-user, set-group and sticky bits:
  // 0100644 becomes 0644.
  entry.mode = static_cast<std::uint32_t>(status.st_mode & 07777);
  entry.modified_ns =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  entry.owner = status.st_uid;
  entry.group = status.st_gid;
}

}  // namespace

// A missing name is no error: the result is 0 and the entry keeps its default values, so the
// caller has to look at the entry to tell. ENOTDIR counts as missing too, as for "a/b" where "a"
// is a regular file.
int tree_entry(const char* name, bool follow, TreeEntry& entry) {
  entry = {};
  struct stat status {};
  if ((follow ? ::stat(name, &status) : ::lstat(name, &status)) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return 0;  // missing
    return errno;
  }
  fill(status, entry);
  if (entry.kind == TreeKind::link) {
    struct stat target {};
    // Only ENOENT marks a link to nothing; a target that cannot be examined for another reason,
    // such as a loop of links, leaves the flag false.
    entry.link_to_nothing = ::stat(name, &target) != 0 && errno == ENOENT;
  }
  return 0;
}

int tree_file_entry(TreeFile file, TreeEntry& entry) {
  entry = {};
  struct stat status {};
  if (::fstat(fd_of(file), &status) != 0) return errno;
  fill(status, entry);
  return 0;
}

int tree_list(const char* folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return errno;
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it
  // has to be 0 beforehand.
  errno = 0;
  while (const dirent* item = ::readdir(dir)) {
    if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
      names.emplace_back(item->d_name);
    }
  }
  // Kept before closedir, which may change errno. Names gathered before a failure stay in the
  // list.
  const int error = errno;
  ::closedir(dir);
  return error;
}

int tree_open_read(const char* name, TreeFile& file) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  file.handle = fd;
  return 0;
}

int tree_open_write(const char* name, TreeFile& file) {
  // Without O_CREAT and O_TRUNC the file must exist already, and opening it leaves its contents
  // alone.
  const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  file.handle = fd;
  return 0;
}

int tree_create_new(const char* name, TreeFile& file) {
  // O_EXCL fails with EEXIST where the name is taken, even by a link to nothing. Mode 0600 keeps
  // the new file to its owner until one of the two mode services below widens it.
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  file.handle = fd;
  return 0;
}

int tree_read(TreeFile file, void* bytes, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(fd_of(file), bytes, size);
    if (n >= 0) {
      // Fewer bytes than asked for is a normal result, and 0 for a nonzero size means the end of
      // the file.
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int tree_write_all(TreeFile file, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd_of(file), at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing without an error would repeat forever, so it is reported as a
    // full disk.
    if (n == 0) return ENOSPC;
    // After a partial write the rest follows: of 10 bytes with 6 taken, the next call gets the
    // last 4.
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int tree_close(TreeFile& file) {
  if (file.handle < 0) return 0;
  // An interrupted close counts as done: on Linux the descriptor is already released, and a second
  // close could hit a file opened since under the same number.
  const int error = ::close(fd_of(file)) == 0 || errno == EINTR ? 0 : errno;
  file.handle = -1;
  return error;
}

TreeFile tree_standard(int which) {
  return TreeFile{which};
}

bool tree_is_terminal(TreeFile file) {
  return ::isatty(fd_of(file)) == 1;
}

bool tree_errors_to_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

int tree_take_attributes(TreeFile file, const TreeEntry& entry) {
  // The owner first: a file given away may not keep the set-user and set-group bits.
  std::uint32_t mode = entry.mode;
  // A refused change of owner is tolerated, at the price of the two bits: 04755 becomes 0755. The
  // mode is set afterwards because a change of owner may itself clear them.
  if (::fchown(fd_of(file), entry.owner, entry.group) != 0) mode &= ~std::uint32_t{06000};
  if (::fchmod(fd_of(file), static_cast<mode_t>(mode)) != 0) return errno;
  const timespec modified{static_cast<time_t>(entry.modified_ns / 1000000000),
                          static_cast<long>(entry.modified_ns % 1000000000)};
  const timespec times[2] = {modified, modified};
  return ::futimens(fd_of(file), times) == 0 ? 0 : errno;
}

int tree_take_default_mode(TreeFile file) {
  // With a creation mask of 022 this gives 0644, the mode an ordinary newly created file would
  // have.
  return ::fchmod(fd_of(file), static_cast<mode_t>(0666 & ~creation_mask)) == 0 ? 0 : errno;
}

int tree_rename(const char* from, const char* to, bool replace) {
  if (replace) return ::rename(from, to) == 0 ? 0 : errno;
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // EINVAL and ENOSYS mean the flag or the call is not supported here, so the fallbacks below get
  // their turn; other errors, EEXIST among them, are final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // Where the file system renames nothing without replacing: a link, which fails where the
  // name is taken, then the new name alone; where it has no links either, a look first.
  if (::link(from, to) == 0) return ::unlink(from) == 0 ? 0 : errno;
  // These errors say that no link can be made here, which leads on to the last fallback. A taken
  // name gives EEXIST and returns here.
  if (errno != EPERM && errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (::access(to, F_OK) == 0) return EEXIST;
  return ::rename(from, to) == 0 ? 0 : errno;
}

int tree_remove(const char* name) {
  return ::unlink(name) == 0 ? 0 : errno;
}

std::string tree_error_words(int error) {
  return std::generic_category().message(error);
}

bool tree_is_exists_error(int error) {
  return error == EEXIST;
}

int tree_name_too_long_error() {
  return ENAMETOOLONG;
}

const char* const kTreeFolderMarks = "/";

int tree_write_text(int which, const std::string& text) {
  return tree_write_all(TreeFile{which}, text.data(), text.size());
}

void tree_fill_standard_streams() {
  // In order, so that each open takes the lowest free number: the closed one.
  for (int handle = 0; handle <= 2; ++handle) {
    // If number 2 stayed closed, the next file opened could receive it, and error messages would
    // land in that file.
    if (::fcntl(handle, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR);
  }
}

void tree_on_interrupt(void (*cleanup)()) {
  interrupt_cleanup = cleanup;
  // A write past the file size limit fails, to be told and cleaned up, instead of ending the
  // program.
  ::signal(SIGXFSZ, SIG_IGN);
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGXCPU}) {
    struct sigaction action {};
    // A signal that was ignored at the start stays ignored, as SIGHUP is under nohup.
    if (::sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
  }
}

void tree_remove_now(const char* name) {
  ::unlink(name);
}

}  // namespace packtext::programs
