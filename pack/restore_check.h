// Whether the unpacker will give a packed line back as its source was. It restores lines of
// up to 160 bytes in six passes, one per code byte from 249 to 254, and cuts whatever a step
// carries past 160: a line's length on the way can pass its final length, since a doubled
// code byte of a later pass still counts twice. The packer notes such lines; this follows
// the passes on lengths alone. A line whose only loss is the second byte of a doubled code
// byte at its end comes back whole, whether a step of the passes or the reading of 160 bytes
// of the packed line cuts it: the first then stands alone, and stays as it is.

#ifndef PACK_RESTORE_CHECK_H_
#define PACK_RESTORE_CHECK_H_

#include <cstdint>

#include "lineio/bounded_line.h"
#include "lineio/line_notes.h"

namespace packtext::pack {

// For a line of source_length bytes that pack_line packed to these length bytes without a
// cut: true when every step of the six passes keeps it within 160 bytes.
bool comes_back_whole(int source_length, const std::uint8_t* packed, int length);

// Counts one more line that pack_line packed, one by one, with what the packer notes of it:
// cut, or else whether it comes back whole, and whether a CR alone ended it.
void count_packed_line(lineio::LineNotes& notes, bool cut, int source_length,
                       const lineio::BoundedLine& packed, bool lone_cr);

}  // namespace packtext::pack

#endif  // PACK_RESTORE_CHECK_H_
