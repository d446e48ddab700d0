// The host's services for a command over files by name, folders and standard streams, in the
// terms the packtext command needs: files opened and made, read and written by handle; a new
// file made beside its place and renamed into it once whole; a file's kind, identity, mode,
// times and owner; the terminal; and the cleanup that Ctrl-C must not skip. Every call answers
// 0 or the host's own error number (errno, or a Win32 error), which tree_error_words says in
// words. Each host has its own file (posix/host_tree_posix.cpp, win32/host_tree_win32.cpp).

#ifndef PROGRAMS_HOST_TREE_H_
#define PROGRAMS_HOST_TREE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace packtext::programs {

// An open file: the host's handle, or -1.
struct TreeFile {
  std::intptr_t handle = -1;
};

enum class TreeKind : std::uint8_t { missing, regular, folder, link, other };

// What a name stands for, the link itself where it is one and links are not followed.
struct TreeEntry {
  TreeKind kind = TreeKind::missing;
  bool link_to_nothing = false;  // a link whose target is missing
  std::uint64_t volume = 0;      // with index, which file it is, whatever its name
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::uint32_t mode = 0;        // permission bits, where the host has them
  std::int64_t modified_ns = 0;  // its time of last change, in ns since 1970
  std::uint32_t owner = 0;       // user and group, where the host has them
  std::uint32_t group = 0;
};

// What name stands for: with follow, what a link leads to.
int tree_entry(const char* name, bool follow, TreeEntry& entry);
// What an open file is.
int tree_file_entry(TreeFile file, TreeEntry& entry);
// The names in a folder, "." and ".." left out, in no set order.
int tree_list(const char* folder, std::vector<std::string>& names);

int tree_open_read(const char* name, TreeFile& file);
// Opens a file that is there, a device or a pipe, to write into it as it is.
int tree_open_write(const char* name, TreeFile& file);
// Makes a new file, which must not be there, readable and writable by its owner alone.
int tree_create_new(const char* name, TreeFile& file);
// Reads up to size bytes; got is 0 at the end.
int tree_read(TreeFile file, void* bytes, std::size_t size, std::size_t& got);
int tree_write_all(TreeFile file, const void* bytes, std::size_t size);
int tree_close(TreeFile& file);
// Opens the null device on each standard stream that is closed, so that no file the command
// opens takes its number and gets what is meant for it; before any file is opened.
void tree_fill_standard_streams();
// Standard input (0) and output (1), in binary mode.
TreeFile tree_standard(int which);
bool tree_is_terminal(TreeFile file);
// Whether standard error is a terminal, for the progress line.
bool tree_errors_to_terminal();

// Gives the file the mode, times and (where the host allows it) owner of entry.
int tree_take_attributes(TreeFile file, const TreeEntry& entry);
// Gives a file made by tree_create_new the mode a new file has by default.
int tree_take_default_mode(TreeFile file);
// Renames a file into place; with replace, over a file there, else failing if there is one.
int tree_rename(const char* from, const char* to, bool replace);
int tree_remove(const char* name);

std::string tree_error_words(int error);
// The host's number for "file exists", as tree_create_new and tree_rename give it.
bool tree_is_exists_error(int error);
// The host's number for a name too long for it.
int tree_name_too_long_error();

// The bytes that end a folder's part of a name: "/", and on Windows "\\" and a drive's ":".
extern const char* const kTreeFolderMarks;

// Writes words for people to standard output (1) or error (2), each "\n" as the host ends a
// line.
int tree_write_text(int which, const std::string& text);

// Ctrl-C and the like: cleanup runs, then the program ends as the signal would end it.
// cleanup may only use what a signal handler may (tree_remove_now).
void tree_on_interrupt(void (*cleanup)());
// Removes a file from a signal handler.
void tree_remove_now(const char* name);

}  // namespace packtext::programs

#endif  // PROGRAMS_HOST_TREE_H_
