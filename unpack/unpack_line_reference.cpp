/*
 * Restores a packed line in place, with one left-to-right pass for each code byte in ascending
 * order, so later passes also read what earlier ones inserted.
 */
#include "unpack/unpack_line.h"

#include "dictionary/phrase_dictionary.h"

namespace packtext::unpack {

using lineio::BoundedLine;
using lineio::Position;

bool expand_pair(BoundedLine& line, std::uint8_t code_byte, Position p) {
  const std::uint8_t index = lineio::copy(line, static_cast<Position>(p + 1), 1).bytes[0];
  const BoundedLine text = lineio::line_of(dictionary::phrase(code_byte, index));
  lineio::delete_at(line, p, 2);
  // Taken after the delete and before the insert drops the overflow: 155 bytes left plus 8 make
  // 163, over 160.
  const bool cut = line.length + text.length > line.capacity;
  lineio::insert_at(text, line, p);
  return cut;
}

bool unpack_line_reference(BoundedLine& line) {
  bool cut = false;
  for (int c = dictionary::kFirstCodeByte; c <= dictionary::kLastCodeByte; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    // The length is taken again before every test: each step may change it.
    for (int p = 1; p <= line.length; ++p) {
      if (lineio::byte_at(line, p) != code || p == line.length) continue;
      const std::uint8_t next = lineio::byte_at(line, p + 1);
      if (next == code) {
        // The code byte kept at p is stepped over, so it starts no pair in this pass.
        lineio::delete_at(line, static_cast<Position>(p), 1);
      } else if (dictionary::is_index_byte(next)) {
        // The call stands first so that pairs are still expanded after a cut.
        cut = expand_pair(line, code, static_cast<Position>(p)) || cut;
      }
    }
  }
  return cut;
}

}  // namespace packtext::unpack
