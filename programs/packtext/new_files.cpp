#include "programs/packtext/new_files.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace packtext::programs {

namespace {

// Long enough for any name a host opens.
constexpr std::size_t kNameBytes = 4096;
// The longest name within a folder that the file systems of Linux, Windows and macOS take.
constexpr std::size_t kMostNameBytes = 255;

struct Slot {
  std::atomic<bool> used{false};
  std::atomic<bool> holds_name{false};
  char name[kNameBytes];
};
Slot slots[kMostNewFiles];
std::atomic<unsigned> made_count{0};

void remove_all_now() {
  for (Slot& slot : slots) {
    if (slot.holds_name.load()) tree_remove_now(slot.name);
  }
}

int take_slot(const std::string& name) {
  if (name.size() >= kNameBytes) return -1;
  for (int i = 0; i < kMostNewFiles; ++i) {
    bool free = false;
    if (slots[i].used.compare_exchange_strong(free, true)) {
      std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
      slots[i].holds_name.store(true);
      return i;
    }
  }
  return -1;
}

void free_slot(int slot) {
  if (slot < 0) return;
  slots[slot].holds_name.store(false);
  slots[slot].used.store(false);
}

}  // namespace

void remove_new_files_at_interrupt() {
  tree_on_interrupt(remove_all_now);
}

int make_new_file(const std::string& output, NewFile& made) {
  const std::size_t slash = output.find_last_of(kTreeFolderMarks);
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  for (int attempt = 0;; ++attempt) {
    char number[16];
    const auto number_size =
        static_cast<std::size_t>(std::snprintf(number, sizeof number, ".%u", made_count++));
    // The new file's own name is the output's with a dot before and a number after; for an
    // output whose name is near the longest, the output's part is shortened, never within a
    // UTF-8 character.
    std::size_t kept = output.size() - base;
    if (1 + kept + number_size > kMostNameBytes) {
      kept = kMostNameBytes - 1 - number_size;
      while (kept > 0 && (static_cast<unsigned char>(output[base + kept]) & 0xC0) == 0x80) --kept;
    }
    made.name.assign(output, 0, base);
    made.name += '.';
    made.name.append(output, base, kept);
    made.name += number;
    // Named before it is made, so that Ctrl-C in between finds it.
    made.slot = take_slot(made.name);
    int error =
        made.slot < 0 ? tree_name_too_long_error() : tree_create_new(made.name.c_str(), made.file);
    if (error == 0) return 0;
    free_slot(made.slot);
    made.slot = -1;
    if (!tree_is_exists_error(error) || attempt == 100) return error;
  }
}

int place_new_file(NewFile& made, const std::string& output, bool replace) {
  int error = tree_close(made.file);
  if (error == 0) error = tree_rename(made.name.c_str(), output.c_str(), replace);
  if (error != 0) tree_remove(made.name.c_str());
  free_slot(made.slot);
  made.slot = -1;
  return error;
}

void drop_new_file(NewFile& made) {
  tree_close(made.file);
  tree_remove(made.name.c_str());
  free_slot(made.slot);
  made.slot = -1;
}

}  // namespace packtext::programs
