// Restoring of one packed line, in place, in six passes: one for each code byte from 249 to
// 254. In its pass a code byte followed by the same code byte becomes one literal byte, and a
// code byte followed by an index byte (146 to 245) becomes the phrase the pair names. A code
// byte at the end of the line, or followed by any other byte, stays as a literal byte.
//
// The line has capacity 160. While no step carries it past 160 bytes the result equals a
// reading of the items from the left; at the capacity, the pass order decides what is lost.
//
// unpack_line reads the items in one pass from the left when no step can carry the line past
// 160 bytes, and runs the six passes otherwise; unpack_line_reference always runs the six
// passes step by step on the bounded line operations and stays as the reference.

#ifndef UNPACK_UNPACK_LINE_H_
#define UNPACK_UNPACK_LINE_H_

#include <cstdint>

#include "lineio/bounded_line.h"
#include "lineio/line_text.h"
#include "lineio/vector_dispatch.h"

namespace packtext::unpack {

inline constexpr int kLineCapacity = lineio::kRestoredLineCapacity;

// Restores the line in place; true when a step carried it past the capacity and bytes were
// lost.
bool unpack_line(lineio::BoundedLine& line);

// The bytes of a restored line and of the over-read margin written past its end.
inline constexpr int kRestoredLineBytes = kLineCapacity + lineio::kOverReadMargin;

// unpack_line for a line given as length bytes (at most 160), readable kOverReadMargin bytes
// past its end (a line's storage of 255 bytes holds that past 160); writes the restored line to
// out, which has dst for kRestoredLineBytes bytes, and returns its length.
int unpack_bytes(const std::uint8_t* bytes, int length, std::uint8_t* out, bool& cut);

// unpack_line for each of the lines at the start of size bytes of text, as lineio::split_line
// finds them with the capacity 160, for as long as dst keeps space for a longest line:
// writes each restored line and a CR LF to dst and counts what it took and wrote, and the
// lines it cut. The text is readable, and dst writable, lineio::kSpareBytes past their
// sizes.
lineio::TextCounts unpack_text(const std::uint8_t* text, int size, std::uint8_t* dst,
                               int dst_capacity);

// unpack_text on the given vector code, which the processor must have, where unpack_text runs
// the best it has: for the tests, which run each.
lineio::TextCounts unpack_text_with(const std::uint8_t* text, int size, std::uint8_t* dst,
                                    int dst_capacity, lineio::Vectors vectors);

bool unpack_line_reference(lineio::BoundedLine& line);

// Replaces the code pair at position p, whose first byte is code_byte and whose second byte
// is an index byte, by its phrase; bytes pushed past the capacity are lost, and then it
// returns true.
bool expand_pair(lineio::BoundedLine& line, std::uint8_t code_byte, lineio::Position p);

}  // namespace packtext::unpack

#endif  // UNPACK_UNPACK_LINE_H_
