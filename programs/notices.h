// The programs' notices at their normal end, in the words of the library's notes. pack's: one
// line on standard error for each way in which unpack will not give q.q back byte for byte,
// each with its count and the first line concerned, and hints on what the text seems to be;
// no line at all means that unpack gives q.q back exactly.

#ifndef PROGRAMS_NOTICES_H_
#define PROGRAMS_NOTICES_H_

#include "lib/text_stream.h"

namespace packtext::programs {

void write_pack_notices(const lib::TextStream& stream);

// unpack's notice: the lines that did not come back whole.
void write_unpack_notices(const lib::TextStream& stream);

}  // namespace packtext::programs

#endif  // PROGRAMS_NOTICES_H_
