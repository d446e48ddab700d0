// What pack is, on every host: its name and files for its help and messages, the codec it
// runs the stream machine with, and its notice at the end.

#ifndef PROGRAMS_PACK_PROGRAM_H_
#define PROGRAMS_PACK_PROGRAM_H_

#include "lib/stream_codecs.h"
#include "programs/notices.h"
#include "programs/program_main.h"

#if !defined(PACKTEXT_HOST_DOS)
#include "pack/pack_work.h"
#endif

namespace packtext::programs {

inline constexpr ProgramInfo kPackInfo{
    .name = "pack",
    .summary = "Packs the text file q.q of the current folder into w.w, replacing any w.w there.",
    .input = "q.q",
    .output = "w.w",
    .example = "notes.txt",
    .command_example = "notes.txt"};

#if defined(PACKTEXT_HOST_DOS)
// On DOS the small packer, line by line: the fast packer's tables do not fit in the memory of
// a DOS program, and its vector code needs SSE2. The bytes are those of every host.
inline constexpr Program kPack{kPackInfo, &lib::kPackSmallCodec, nullptr, true, write_pack_notices};
#else
// The storage the fast packer works in, about 78 KB: the program's own.
inline pack::PackWork pack_work;
inline constexpr Program kPack{kPackInfo, &lib::kPackCodec, &pack_work, true, write_pack_notices};
#endif

}  // namespace packtext::programs

#endif  // PROGRAMS_PACK_PROGRAM_H_
