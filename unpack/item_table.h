// The items of a packed line as the fast unpacker reads them. Every code byte and every CR
// starts an item, and the byte after it tells which: a code pair, a doubled or a lone code
// byte, or a line end (CR LF, or a CR alone). Both bytes together name one entry of the
// table: up to 8 bytes to write, as one fixed-size copy (a phrase is padded to 8 bytes, and a
// line end writes CR LF as a 2-byte phrase), how many of them count, how many bytes of the
// packed text the item takes, and whether it ends the line or sends the line to the six
// passes. Reading a line is then one kind of step whatever its items hold.

#ifndef UNPACK_ITEM_TABLE_H_
#define UNPACK_ITEM_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dictionary/phrase_dictionary.h"
#include "lineio/line_text.h"

namespace packtext::unpack {

// How an item moves the walk on.
struct ItemStep {
  std::uint8_t written;  // the bytes of its entry that count
  std::uint8_t taken;    // the bytes of the packed text it takes
  std::int8_t line_end;  // all ones where it ends the line, else 0: a mask
  // The six passes may read the line otherwise than one reading from the left: a doubled code
  // byte. It takes one byte here, so that the next byte is read as an item of its own.
  bool six_passes;
};

struct ItemTable {
  static constexpr int kRows = dictionary::kTableCount + 1;  // the six tables, then the CR
  static constexpr int kLineEndRow = dictionary::kTableCount;

  std::array<std::uint16_t, 256> row{};  // the first entry of a code byte's or the CR's row
  std::array<std::array<char, dictionary::kLongestPhrase>, kRows * 256> text{};
  std::array<ItemStep, kRows * 256> step{};
};

constexpr ItemTable make_item_table() {
  ItemTable table;
  for (int t = 0; t < ItemTable::kRows; ++t) {
    const int code =
        t == ItemTable::kLineEndRow ? lineio::kCarriageReturn : dictionary::kFirstCodeByte + t;
    table.row[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(t * 256);
    for (int next = 0; next < 256; ++next) {
      const std::size_t e = static_cast<std::size_t>(t) * 256 + static_cast<std::size_t>(next);
      auto& text = table.text[e];
      ItemStep step{1, 1, 0, false};
      if (t == ItemTable::kLineEndRow) {
        text[0] = static_cast<char>(lineio::kCarriageReturn);
        text[1] = static_cast<char>(lineio::kLineFeed);
        step = {2, static_cast<std::uint8_t>(next == lineio::kLineFeed ? 2 : 1), -1, false};
      } else if (dictionary::is_index_byte(static_cast<std::uint8_t>(next))) {
        const std::string_view phrase =
            dictionary::kPhraseDictionary[static_cast<std::size_t>(t)]
                .phrases[static_cast<std::size_t>(
                    dictionary::phrase_number(static_cast<std::uint8_t>(next)) - 1)];
        for (std::size_t k = 0; k < phrase.size(); ++k) text[k] = phrase[k];
        step = {static_cast<std::uint8_t>(phrase.size()), 2, 0, false};
      } else {
        text[0] = static_cast<char>(code);  // a code byte that stays as it is
        step.six_passes = next == code;
      }
      table.step[e] = step;
    }
  }
  return table;
}

inline constexpr ItemTable kItems = make_item_table();

// The entry of the item that starts with byte b, followed by next; b is a code byte or a CR.
inline std::size_t item_entry(std::uint8_t b, std::uint8_t next) {
  return kItems.row[b] + std::size_t{next};
}

// The padded phrase of a code pair.
inline const char* padded_phrase(std::uint8_t code_byte, std::uint8_t index_byte) {
  return kItems.text[item_entry(code_byte, index_byte)].data();
}

}  // namespace packtext::unpack

#endif  // UNPACK_ITEM_TABLE_H_
