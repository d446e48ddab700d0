// Packing of one line: every byte 249 to 254 is doubled, then phrases of the dictionary are
// replaced by code pairs, the 8-character table first and the 3-character table last, and
// within a table phrase 1 first; each phrase wherever it occurs, from the left.
//
// The line has capacity 255. Doubling that would pass it pushes the last bytes out, so a full
// line can end with a lone code byte; substitution never lengthens a line.

#ifndef PACK_PACK_LINE_H_
#define PACK_PACK_LINE_H_

#include "lineio/bounded_line.h"

namespace pack {

inline constexpr int kLineCapacity = 255;

// The packer's method, step by step on the bounded line operations.
void pack_line(lineio::BoundedLine& line);

}  // namespace pack

#endif  // PACK_PACK_LINE_H_
