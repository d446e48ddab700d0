// The new files the command writes its outputs into, each beside its output under a hidden name
// until it is whole and renamed into place. Ctrl-C and the like remove them all before the
// program ends, so that a stopped run leaves nothing behind; the list of them is kept in fixed
// storage for that, which a signal handler may read.

#ifndef PROGRAMS_PACKTEXT_NEW_FILES_H_
#define PROGRAMS_PACKTEXT_NEW_FILES_H_

#include <string>

#include "programs/host_tree.h"

namespace packtext::programs {

// As many new files as there may be threads, each writing one.
inline constexpr int kMostNewFiles = 256;

struct NewFile {
  std::string name;
  TreeFile file;
  int slot = -1;
};

// Sets up the removal at Ctrl-C; once, before any file is made.
void remove_new_files_at_interrupt();

// Makes a new file beside output ("notes.txt.w" gives ".notes.txt.w.NNN" in its folder);
// 0 or the host's error number.
int make_new_file(const std::string& output, NewFile& made);
// Closes it and renames it into place as output; removes it on a failure.
int place_new_file(NewFile& made, const std::string& output, bool replace);
// Closes and removes it.
void drop_new_file(NewFile& made);

}  // namespace packtext::programs

#endif  // PROGRAMS_PACKTEXT_NEW_FILES_H_
