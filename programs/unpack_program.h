// What unpack is, on every host: its name and files for its help and messages, the codec it
// runs the stream machine with, and its notice at the end.

#ifndef PROGRAMS_UNPACK_PROGRAM_H_
#define PROGRAMS_UNPACK_PROGRAM_H_

#include "lib/stream_codecs.h"
#include "programs/notices.h"
#include "programs/program_main.h"

namespace packtext::programs {

inline constexpr ProgramInfo kUnpackInfo{
    .name = "unpack",
    .summary =
        "Restores the packed file w.w of the current folder into the text file e.e, "
        "replacing any e.e there.",
    .input = "w.w",
    .output = "e.e",
    .example = "notes.w",
    .command_example = "-d notes.w"};

#if defined(PACKTEXT_HOST_DOS)
// On DOS the reference unpacker, line by line, which needs no tables of its own. The bytes are
// those of every host.
inline constexpr Program kUnpack{kUnpackInfo, &lib::kUnpackReferenceCodec, nullptr, false,
                                 write_unpack_notices};
#else
inline constexpr Program kUnpack{kUnpackInfo, &lib::kUnpackCodec, nullptr, false,
                                 write_unpack_notices};
#endif

}  // namespace packtext::programs

#endif  // PROGRAMS_UNPACK_PROGRAM_H_
