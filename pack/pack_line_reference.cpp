/*
 * Packs a line in place by repeated edits: one pass per code byte value inserts the copies, then
 * each phrase found is deleted and its pair inserted there.
 */
#include "pack/pack_line.h"

#include "dictionary/phrase_dictionary.h"

namespace packtext::pack {

using lineio::BoundedLine;
using lineio::Position;

bool double_code_bytes(BoundedLine& line) {
  bool cut = false;
  for (int c = dictionary::kFirstCodeByte; c <= dictionary::kLastCodeByte; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    int position = 1;
    int length = line.length;
    while (position <= length) {
      if (lineio::byte_at(line, position) == code) {
        // Tested before inserting: at capacity 255, a line of 255 loses its last byte, one of 254
        // loses none.
        cut = cut || line.length == line.capacity;
        lineio::insert_at(lineio::from_byte(code), line, static_cast<Position>(position));
        // Steps over the copy too, which would otherwise be doubled again.
        position += 2;
        length = line.length;
      } else {
        ++position;
      }
    }
  }
  return cut;
}

namespace {

// A pair's bytes lie above 126 and phrases hold only 32 to 126, so a replacement never makes
// a new occurrence: searching again from the start replaces every occurrence from the left.
void replace_phrases(BoundedLine& line) {
  BoundedLine pair{.capacity = 2};
  for (const dictionary::PhraseTable& table : dictionary::kPhraseDictionary) {
    for (int i = 1; i <= dictionary::kPhrasesPerTable; ++i) {
      const BoundedLine text = lineio::line_of(table.phrases[i - 1]);
      for (Position found = lineio::find(text, line); found != 0;
           found = lineio::find(text, line)) {
        // Deleting first makes room: a full line of 255 drops to 247 for an 8-byte phrase, then
        // grows to 249.
        lineio::delete_at(line, found, static_cast<Position>(table.length));
        lineio::assign(pair, lineio::concat(lineio::from_byte(table.code_byte),
                                            lineio::from_byte(dictionary::index_byte(i))));
        lineio::insert_at(pair, line, found);
      }
    }
  }
}

}  // namespace

bool pack_line_reference(BoundedLine& line) {
  // Doubling comes first, or the pairs' own code bytes would be doubled.
  const bool cut = double_code_bytes(line);
  replace_phrases(line);
  return cut;
}

}  // namespace packtext::pack
