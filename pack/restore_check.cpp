#include "pack/restore_check.h"

#include <array>

#include "dictionary/phrase_dictionary.h"
#include "lineio/line_notes.h"
#include "pack/pack_line.h"

namespace packtext::pack {

bool comes_back_whole(int source_length, const std::uint8_t* packed, int length) {
  constexpr int kCapacity = lineio::kRestoredLineCapacity;
  if (source_length > kCapacity || length > kCapacity) return false;
  // The code items in order, each with what it adds to the length when its pass comes.
  std::array<std::uint8_t, kLineCapacity / 2> code{};
  std::array<std::int8_t, kLineCapacity / 2> growth{};
  int items = 0;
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
  }
  int n = length;
  for (int c = dictionary::kFirstCodeByte; c <= dictionary::kLastCodeByte; ++c) {
    for (int k = 0; k < items; ++k) {
      if (code[static_cast<std::size_t>(k)] != c) continue;
      n += growth[static_cast<std::size_t>(k)];
      if (n > kCapacity) return false;
    }
  }
  return true;
}

}  // namespace packtext::pack
