// What the codecs note of the lines they convert: how many, and of them the lines of each kind a
// person should hear of (cut at a capacity, and for the packer the lines that will not come
// back as they were), each kind with its count and the number of its first line.

#ifndef LINEIO_LINE_NOTES_H_
#define LINEIO_LINE_NOTES_H_

#include <cstdint>
#include <cstring>

namespace packtext::lineio {

// The capacity of the unpacker's lines, which the packer holds its lines to when it notes
// which of them will not come back whole.
inline constexpr int kRestoredLineCapacity = 160;

// Lines of one kind: how many, and the first of them.
struct LineCount {
  std::int64_t count = 0;
  std::int64_t first = 0;     // its number, counting from 1; 0 for none
  bool first_has_lf = false;  // its bytes held an LF: a sign of a text with LF line ends
};

struct LineNotes {
  std::int64_t lines = 0;  // lines counted
  LineCount cut;           // cut at the codec's capacity
  // The packer's alone: lines it wrote whole that the unpacker will cut at its capacity;
  // lines whose line end comes back otherwise (ended by a CR without an LF, which come back
  // ended by CR LF; with LF line ends, every line ended by a CR); and with CR LF line ends,
  // lines holding an LF byte.
  LineCount restored_cut;
  LineCount lone_cr;
  LineCount lf_in_line;
};

// Notes that line number is of that kind, and whether it held an LF. The lines may come
// in any order.
inline void note_line_with(LineCount& counted, std::int64_t number, bool has_lf) {
  if (counted.count++ == 0 || number < counted.first) {
    counted.first = number;
    counted.first_has_lf = has_lf;
  }
}

// The same for a line of these bytes, those it kept.
inline void note_line(LineCount& counted, std::int64_t number, const std::uint8_t* bytes,
                      int length) {
  if (counted.count == 0 || number < counted.first) {
    note_line_with(counted, number,
                   std::memchr(bytes, '\n', static_cast<std::size_t>(length)) != nullptr);
  } else {
    ++counted.count;
  }
}

// Counts one more line, noting it as cut if it was.
inline void count_line(LineNotes& notes, bool cut, const std::uint8_t* bytes, int length) {
  ++notes.lines;
  if (cut) note_line(notes.cut, notes.lines, bytes, length);
}

// Adds a count of later lines, numbered on their own from 1 after the first lines.
inline void add_count(LineCount& counted, const LineCount& later, std::int64_t lines) {
  if (counted.count == 0 && later.count != 0) {
    counted.first = lines + later.first;
    counted.first_has_lf = later.first_has_lf;
  }
  counted.count += later.count;
}

// Adds the notes of a later chunk of text, whose lines are counted on their own from 1.
inline void add_notes(LineNotes& notes, const LineNotes& later) {
  add_count(notes.cut, later.cut, notes.lines);
  add_count(notes.restored_cut, later.restored_cut, notes.lines);
  add_count(notes.lone_cr, later.lone_cr, notes.lines);
  add_count(notes.lf_in_line, later.lf_in_line, notes.lines);
  notes.lines += later.lines;
}

}  // namespace packtext::lineio

#endif  // LINEIO_LINE_NOTES_H_
