// pack's notice at its normal end: one line on standard error for each way in which unpack
// will not give q.q back byte for byte, each with its count and the first line concerned, and
// hints on what the text seems to be. No line at all means that unpack gives q.q back exactly.

#ifndef PROGRAMS_PACK_NOTICE_H_
#define PROGRAMS_PACK_NOTICE_H_

#include "lib/text_stream.h"

namespace packtext::programs {

void write_pack_notices(const lib::TextStream& stream);

}  // namespace packtext::programs

#endif  // PROGRAMS_PACK_NOTICE_H_
