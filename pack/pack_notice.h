// pack's notice at its normal end: one line on standard error for each way in which unpack
// will not give q.q back byte for byte, each with its count and the first line concerned, and
// hints on what the text seems to be. No line at all means that unpack gives q.q back exactly.

#ifndef PACK_PACK_NOTICE_H_
#define PACK_PACK_NOTICE_H_

#include <cstdint>

#include "files/text_line_file.h"
#include "lineio/bounded_line.h"
#include "lineio/line_notes.h"

namespace packtext::pack {

// What a run found of its text besides the lines' own notes.
struct TextEnd {
  bool last_line_unended = false;  // the last line ended with no CR
  bool last_line_has_lf = false;
  bool control_z = false;            // a Ctrl-Z ended the text
  std::int64_t control_z_line = 0;   // the line it stands in
  std::int64_t after_control_z = 0;  // the bytes after it; -1 where they were not counted
  bool utf16_mark = false;           // the text starts with FF FE or FE FF
};

// Whether the first bytes of a text are a UTF-16 byte-order mark.
bool is_utf16_mark(const std::uint8_t* bytes, int size);

void tell_notice(const lineio::LineNotes& notes, const TextEnd& end);

// The notice at the end of a run that read source to its end: last_line is the last line that
// read_line read, and utf16_mark what is_utf16_mark said of the text's first bytes.
void tell_notice_at_end(const lineio::LineNotes& notes, files::TextLineFile& source,
                        const lineio::BoundedLine& last_line, bool utf16_mark);

}  // namespace packtext::pack

#endif  // PACK_PACK_NOTICE_H_
