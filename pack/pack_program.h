// What pack is, for its help and its messages, on every host.

#ifndef PACK_PACK_PROGRAM_H_
#define PACK_PACK_PROGRAM_H_

#include "files/program_frame.h"

namespace packtext::pack {

inline constexpr files::ProgramInfo kProgram{
    .name = "pack",
    .summary = "Packs the text file q.q of the current folder into w.w, replacing any w.w there.",
    .input = "q.q",
    .output = "w.w",
    .example = "notes.txt"};

}  // namespace packtext::pack

#endif  // PACK_PACK_PROGRAM_H_
