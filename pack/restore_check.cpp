#include "pack/restore_check.h"

#include <array>

#include "dictionary/phrase_dictionary.h"
#include "lineio/line_notes.h"
#include "pack/pack_line.h"

namespace packtext::pack {

bool comes_back_whole(int source_length, const std::uint8_t* packed, int length) {
  constexpr int kCapacity = lineio::kRestoredLineCapacity;
  if (source_length > kCapacity || length > kCapacity + 1) return false;
  // The code items in order, each with what it adds to the length when its pass comes (no
  // entry past the items is read).
  std::array<std::uint8_t, kLineCapacity / 2> code;
  std::array<std::int8_t, kLineCapacity / 2> growth;
  int items = 0;
  bool doubled = false;       // an item is a doubled code byte
  bool ends_doubled = false;  // the last item is a doubled code byte at the line's end
  for (int i = 0; i + 1 < length;) {
    const std::uint8_t b = packed[i];
    const std::uint8_t next = packed[i + 1];
    if (!dictionary::is_code_byte(b) || (next != b && !dictionary::is_index_byte(next))) {
      ++i;
      continue;
    }
    code[static_cast<std::size_t>(items)] = b;
    growth[static_cast<std::size_t>(items)] =
        static_cast<std::int8_t>(next == b ? -1 : dictionary::phrase_length(b) - 2);
    ++items;
    i += 2;
    doubled = doubled || next == b;
    ends_doubled = next == b && i == length;
  }
  // Pairs alone only lengthen the line, pass by pass, up to the source's length, which fits.
  if (!doubled) return true;
  int n = length;
  if (length > kCapacity) {
    // Unpack reads the first 160 bytes: that keeps a doubled code byte at the end as its first
    // byte alone, which stays as it was to become, and cuts anything else.
    if (!ends_doubled) return false;
    growth[static_cast<std::size_t>(items - 1)] = 0;
    ends_doubled = false;
    n = kCapacity;
  }
  for (int c = dictionary::kFirstCodeByte; c <= dictionary::kLastCodeByte; ++c) {
    for (int k = 0; k < items; ++k) {
      if (code[static_cast<std::size_t>(k)] != c) continue;
      n += growth[static_cast<std::size_t>(k)];
      if (n <= kCapacity) continue;
      // One byte past the capacity cuts the second byte of a doubled code byte at the end,
      // whose pass has not come: the first then stays alone, as it was to become.
      const auto last = static_cast<std::size_t>(items - 1);
      const bool open = code[last] > c || (code[last] == c && static_cast<int>(last) > k);
      if (n != kCapacity + 1 || !ends_doubled || !open) return false;
      growth[last] = 0;
      ends_doubled = false;
      n = kCapacity;
    }
  }
  return true;
}

void count_packed_line(lineio::LineNotes& notes, bool cut, int source_length,
                       const lineio::BoundedLine& packed, bool lone_cr) {
  const std::uint8_t* bytes = packed.bytes.data();
  lineio::count_line(notes, cut, bytes, packed.length);
  if (!cut && !comes_back_whole(source_length, bytes, packed.length)) {
    lineio::note_line(notes.restored_cut, notes.lines, bytes, packed.length);
  }
  if (lone_cr) lineio::note_line(notes.lone_cr, notes.lines, bytes, packed.length);
}

}  // namespace packtext::pack
