// What unpack is, for its help and its messages, and its notice at the end, on every host.

#ifndef UNPACK_UNPACK_PROGRAM_H_
#define UNPACK_UNPACK_PROGRAM_H_

#include "files/program_frame.h"
#include "lineio/line_notes.h"

namespace packtext::unpack {

inline constexpr files::ProgramInfo kProgram{.name = "unpack",
                                             .summary =
                                                 "Restores the packed file w.w of the current "
                                                 "folder into the text file e.e, replacing any "
                                                 "e.e there.",
                                             .input = "w.w",
                                             .output = "e.e",
                                             .example = "notes.w"};

// Tells the lines that did not come back whole.
inline void tell_notice(const lineio::LineNotes& notes) {
  files::tell_lines(notes.cut, "line did not fit in 160 bytes and was cut",
                    "lines did not fit in 160 bytes and were cut", "w.w");
}

}  // namespace packtext::unpack

#endif  // UNPACK_UNPACK_PROGRAM_H_
