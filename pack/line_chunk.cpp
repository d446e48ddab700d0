#include "pack/line_chunk.h"

#include <algorithm>
#include <cstddef>

#include "dictionary/phrase_dictionary.h"
#include "lineio/line_text.h"

namespace pack {

int find_lines(const std::uint8_t* bytes, int rest, int room_size, Chunk& chunk) {
  // A line that starts in the first kChunkBytes ends within the capacity, or is not taken.
  static_assert(kChunkBytes + kLineCapacity + 1 <= lineio::kMarkedBytes);
  lineio::TextMarks marks;
  lineio::mark_text(bytes, std::min(rest, kChunkBytes + kLineCapacity + 1), marks);
  lineio::LineWalk walk;
  lineio::start_walk(marks, walk);
  chunk.count = 0;
  chunk.as_is = true;
  int most = 0;
  int start = 0;
  int length = 0;
  while (chunk.count < kChunkLines && walk.next < kChunkBytes &&
         room_size - most >= kLineCapacity + 2 &&
         lineio::walk_line(marks, bytes, rest, kLineCapacity, walk, start, length)) {
    // Code bytes lie above 127, and even lines with such bytes seldom have one.
    const bool code_bytes =
        marks.any_high && lineio::marked_high(marks, start, start + length) &&
        std::any_of(bytes + start, bytes + start + length, dictionary::is_code_byte);
    chunk.lines[static_cast<std::size_t>(chunk.count++)] = {start, length, code_bytes};
    chunk.as_is = chunk.as_is && !code_bytes && walk.next == start + length + 2;
    most += (code_bytes ? kLineCapacity : length) + 2;
  }
  return walk.next;
}

}  // namespace pack
