// Lines found many at a time: the CRs and the bytes above 127 of a stretch of buffered text,
// marked with vector compares as sets of positions, and the lines that the CRs end, walked
// one after another as split_line would find them.

#ifndef LINEIO_TEXT_MARKS_H_
#define LINEIO_TEXT_MARKS_H_

#include <array>
#include <bit>
#include <cstdint>

#include "lineio/text_line_file.h"

namespace lineio {

// The most bytes one TextMarks covers.
inline constexpr int kMarkedBytes = 2304;

struct TextMarks {
  static constexpr int kWords = kMarkedBytes / 64;
  std::array<std::uint64_t, kWords> cr;    // position p as bit p % 64 of word p / 64
  std::array<std::uint64_t, kWords> high;  // bytes above 127
  int words;
  bool any_high;
};

// Marks the first n bytes of a text (at most kMarkedBytes, readable 64 bytes past n).
void mark_text(const std::uint8_t* bytes, int n, TextMarks& marks);

// Whether positions [from, to) of the marked bytes hold a byte above 127.
bool marked_high(const TextMarks& marks, int from, int to);

// A walk over the lines of a marked text, from its start.
struct LineWalk {
  int next = 0;  // where the next line starts
  int word = 0;
  std::uint64_t crs = 0;  // the CRs of that word not yet passed
};

inline void start_walk(const TextMarks& marks, LineWalk& walk) {
  walk = {0, 0, marks.words > 0 ? marks.cr[0] : 0};
}

// The next line of the text, of size bytes in all, when split_line would find it there with
// the capacity: gives its start and length and steps past it; otherwise returns false and
// leaves the walk where it was. The CR that ends it must lie in the marked bytes.
inline bool walk_line(const TextMarks& marks, const std::uint8_t* bytes, int size, int capacity,
                      LineWalk& walk, int& start, int& length) {
  LineWalk at = walk;
  // Every CR ends a line, so the next CR ends this one.
  while (at.crs == 0 && ++at.word < marks.words)
    at.crs = marks.cr[static_cast<std::size_t>(at.word)];
  if (at.crs == 0) return false;
  const int cr = at.word * 64 + std::countr_zero(at.crs);
  if (cr - at.next >= capacity || cr + 1 >= size) return false;
  at.crs &= at.crs - 1;
  start = at.next;
  length = cr - at.next;
  at.next = cr + 1 + (bytes[cr + 1] == kLineFeed);
  walk = at;
  return true;
}

}  // namespace lineio

#endif  // LINEIO_TEXT_MARKS_H_
