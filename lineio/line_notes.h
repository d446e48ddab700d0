// What the codecs tell of the lines they turn: how many, and of them the lines of each kind a
// person should hear of (cut at a capacity, and for the packer the lines that will not come
// back as they were), each kind with its count and the number of its first line.

#ifndef LINEIO_LINE_NOTES_H_
#define LINEIO_LINE_NOTES_H_

#include <cstdint>
#include <cstring>

namespace packtext::lineio {

// The capacity of the unpacker's lines, which the packer holds its lines to when it tells
// which of them will not come back whole.
inline constexpr int kRestoredLineCapacity = 160;

// Lines of one kind: how many, and the first of them.
struct LineTally {
  std::int64_t count = 0;
  std::int64_t first = 0;     // its number, counting from 1; 0 for none
  bool first_has_lf = false;  // its bytes held an LF: a sign of a text with LF line ends
};

struct LineNotes {
  std::int64_t lines = 0;  // lines counted
  LineTally cut;           // cut at the codec's capacity
  // The packer's alone: lines it wrote whole that the unpacker will cut at its capacity, and
  // lines ended by a CR without an LF, which come back ended by CR LF.
  LineTally restored_cut;
  LineTally lone_cr;
};

// Notes that line number is of the tally's kind, and whether it held an LF. The lines may come
// in any order.
inline void note_line_with(LineTally& tally, std::int64_t number, bool has_lf) {
  if (tally.count++ == 0 || number < tally.first) {
    tally.first = number;
    tally.first_has_lf = has_lf;
  }
}

// The same for a line of these bytes, those it kept.
inline void note_line(LineTally& tally, std::int64_t number, const std::uint8_t* bytes,
                      int length) {
  if (tally.count == 0 || number < tally.first) {
    note_line_with(tally, number,
                   std::memchr(bytes, '\n', static_cast<std::size_t>(length)) != nullptr);
  } else {
    ++tally.count;
  }
}

// Counts one more line, noting it as cut if it was.
inline void count_line(LineNotes& notes, bool cut, const std::uint8_t* bytes, int length) {
  ++notes.lines;
  if (cut) note_line(notes.cut, notes.lines, bytes, length);
}

// Adds a tally of later lines, numbered on their own from 1 after the first lines.
inline void add_tally(LineTally& tally, const LineTally& later, std::int64_t lines) {
  if (tally.count == 0 && later.count != 0) {
    tally.first = lines + later.first;
    tally.first_has_lf = later.first_has_lf;
  }
  tally.count += later.count;
}

// Adds the notes of a later chunk of text, whose lines are counted on their own from 1.
inline void add_notes(LineNotes& notes, const LineNotes& later) {
  add_tally(notes.cut, later.cut, notes.lines);
  add_tally(notes.restored_cut, later.restored_cut, notes.lines);
  add_tally(notes.lone_cr, later.lone_cr, notes.lines);
  notes.lines += later.lines;
}

}  // namespace packtext::lineio

#endif  // LINEIO_LINE_NOTES_H_
