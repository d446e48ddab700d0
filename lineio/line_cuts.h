// The lines a program cut at its line capacity. A cut is never an error, but a program tells
// at its end how many lines it cut and which came first, so that nothing is lost unnoticed.

#ifndef LINEIO_LINE_CUTS_H_
#define LINEIO_LINE_CUTS_H_

#include <cstdint>
#include <cstring>

namespace lineio {

struct LineCuts {
  std::int64_t lines = 0;     // lines counted
  std::int64_t cut = 0;       // of them, the lines cut
  std::int64_t first = 0;     // the number of the first cut line, counting from 1; 0 for none
  bool first_has_lf = false;  // its bytes held an LF: a sign of a text with LF line ends
};

// Notes that line number of the lines counted was cut; bytes are those it kept.
inline void note_cut(LineCuts& cuts, std::int64_t number, const std::uint8_t* bytes, int length) {
  if (cuts.cut++ == 0) {
    cuts.first = number;
    cuts.first_has_lf = std::memchr(bytes, '\n', static_cast<std::size_t>(length)) != nullptr;
  }
}

// Counts one more line.
inline void count_line(LineCuts& cuts, bool cut, const std::uint8_t* bytes, int length) {
  ++cuts.lines;
  if (cut) note_cut(cuts, cuts.lines, bytes, length);
}

// Adds the lines of a later stretch, counted on their own from 1.
inline void add_cuts(LineCuts& cuts, const LineCuts& later) {
  if (cuts.cut == 0 && later.cut != 0) {
    cuts.first = cuts.lines + later.first;
    cuts.first_has_lf = later.first_has_lf;
  }
  cuts.lines += later.lines;
  cuts.cut += later.cut;
}

}  // namespace lineio

#endif  // LINEIO_LINE_CUTS_H_
