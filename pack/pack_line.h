// Packing of one line: every byte 249 to 254 is doubled, then phrases of the dictionary are
// replaced by code pairs, the 8-character table first and the 3-character table last, and
// within a table phrase 1 first; each phrase wherever it occurs, from the left.
//
// The line has capacity 255. Doubling that would pass it pushes the last bytes out, so a full
// line can end with a lone code byte; substitution never lengthens a line.
//
// pack_line finds every phrase in one scan of the line and gives exactly the bytes of
// pack_line_reference, which follows the method step by step on the bounded line operations
// and stays as the reference; so does pack_line_small, for machines too small for pack_line's
// tables.

#ifndef PACK_PACK_LINE_H_
#define PACK_PACK_LINE_H_

#include <cstdint>

#include "lineio/bounded_line.h"
#include "lineio/line_text.h"
#include "lineio/vector_dispatch.h"

namespace packtext::pack {

inline constexpr int kLineCapacity = 255;

// Packs the line in place; true when doubling pushed bytes out at the capacity.
bool pack_line(lineio::BoundedLine& line);

// The bytes of a packed line and of the over-read margin written past its end.
inline constexpr int kPackedLineBytes = kLineCapacity + lineio::kOverReadMargin;

// pack_line for each of the lines at the start of size bytes of text, as lineio::split_line
// finds them with the capacity 255, for as long as dst keeps space for the next packed
// line (its length, or 255 if it has code bytes) and a CR LF: writes each packed line and a
// CR LF to dst and counts what it took and wrote, and the lines it cut. The text is
// readable, and dst writable, lineio::kSpareBytes past their sizes.
// It works in the storage work (pack/pack_work.h), which the caller owns.
struct PackWork;
lineio::TextCounts pack_text(const std::uint8_t* text, int size, std::uint8_t* dst,
                             int dst_capacity, PackWork& work);

// pack_text on the given vector code, which the processor must have, where pack_text runs the
// best it has: for the tests, which run each.
lineio::TextCounts pack_text_with(const std::uint8_t* text, int size, std::uint8_t* dst,
                                  int dst_capacity, PackWork& work, lineio::Vectors vectors);

bool pack_line_reference(lineio::BoundedLine& line);

// pack_line for a small machine, such as DOS: the same bytes, from hash tables of about 10 KiB
// (pack/phrase_hash.h), with no vector code and no storage but its stack.
bool pack_line_small(lineio::BoundedLine& line);

// The first stage alone, step by step: one pass per code byte from 249 to 254, each doubling
// the bytes of its value. The order of the passes decides what a full line loses; true when it
// lost any.
bool double_code_bytes(lineio::BoundedLine& line);

}  // namespace packtext::pack

#endif  // PACK_PACK_LINE_H_
