#include "pack/line_chunk.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "dictionary/phrase_dictionary.h"
#include "lineio/line_text.h"

namespace packtext::pack {

namespace {

// Out of the loops that find lines, which it would otherwise crowd: few lines are noted.
[[gnu::cold, gnu::noinline]] void note_rare_line(lineio::LineCount& counted, int number,
                                                 const std::uint8_t* bytes, int length) {
  lineio::note_line(counted, number, bytes, length);
}

// Whether positions [from, to) of the marked text hold a code byte. Only the marked bytes
// above 127 are looked at, where code bytes lie; UTF-8 text has many of those, but never 249
// to 254.
bool has_code_byte(const std::uint8_t* bytes, int from, int to, const ChunkMarks& marks) {
  return marks.any_high && lineio::marked_high_where(marks, from, to, [bytes](int p) {
           return dictionary::is_code_byte(bytes[p]);
         });
}

// The lines of a chunk with no code byte and lines that all end in CR LF, found from the
// CRs alone: gives the bytes they take, or 0 when some line is not so or dst is short
// of a chunk's span, below which find_lines' own test of dst could stop before some
// line. Such a chunk is written as it is, so its lines are only counted, as many as there
// are, and noted if they are too long to come back whole.
int find_plain_lines(const std::uint8_t* bytes, int rest, int dst_capacity, const ChunkMarks& marks,
                     Chunk& chunk) {
  if (dst_capacity < kChunkSpan) return 0;
  int next = 0;
  int count = 0;
  for (int w = 0; w < marks.words; ++w) {
    for (std::uint64_t crs = marks.cr[static_cast<std::size_t>(w)]; crs != 0; crs &= crs - 1) {
      const int cr = w * 64 + std::countr_zero(crs);
      const int length = cr - next;
      // One test for both capacities on most lines. Without code bytes a line comes back at
      // its own length.
      if (length > lineio::kRestoredLineCapacity) [[unlikely]] {
        if (length >= kLineCapacity) return 0;
        note_rare_line(chunk.line_notes.restored_cut, count + 1, bytes + next, length);
      }
      if (cr + 1 >= rest || bytes[cr + 1] != lineio::kLineFeed) return 0;
      next = cr + 2;
      ++count;
      if (next >= kChunkBytes) {
        if (has_code_byte(bytes, 0, next, marks)) return 0;
        chunk.count = count;
        chunk.as_is = true;
        return next;
      }
    }
  }
  return 0;
}

}  // namespace

int find_lines(const std::uint8_t* bytes, int rest, int dst_capacity, Chunk& chunk,
               lineio::Vectors vectors) {
  chunk.line_notes = {};
  // A line that starts in the first kChunkBytes ends within the capacity, or is not taken.
  ChunkMarks marks;
  lineio::mark_text(bytes, std::min(rest, kChunkBytes + kLineCapacity + 1), marks, vectors);
  if (const int span = find_plain_lines(bytes, rest, dst_capacity, marks, chunk); span != 0) {
    return span;
  }
  chunk.line_notes = {};
  lineio::LineWalk walk;
  lineio::start_walk(marks, walk);
  chunk.count = 0;
  chunk.as_is = true;
  int most = 0;
  int start = 0;
  int length = 0;
  while (chunk.count < kChunkLines && walk.next < kChunkBytes &&
         lineio::walk_line(marks, bytes, rest, kLineCapacity, walk, start, length)) {
    const bool code_bytes = has_code_byte(bytes, start, start + length, marks);
    // A packed line is no longer than its text unless doubled code bytes lengthen it.
    most += (code_bytes ? kLineCapacity : length) + 2;
    if (most > dst_capacity) return start;
    chunk.lines[static_cast<std::size_t>(chunk.count++)] = {start, length, code_bytes};
    const bool cr_lf = walk.next == start + length + 2;
    chunk.as_is = chunk.as_is && !code_bytes && cr_lf;
    // pack_text notes the lines with code bytes, once they are packed.
    if (!code_bytes && length > lineio::kRestoredLineCapacity) [[unlikely]] {
      note_rare_line(chunk.line_notes.restored_cut, chunk.count, bytes + start, length);
    }
    if (!cr_lf) [[unlikely]] {
      note_rare_line(chunk.line_notes.lone_cr, chunk.count, bytes + start, length);
    }
  }
  return walk.next;
}

}  // namespace packtext::pack
