#include "programs/notices.h"

#include <cstdio>

#include "lib/note_words.h"
#include "programs/host_console.h"
#include "programs/program_frame.h"

namespace packtext::programs {

namespace {

// The note of that kind in the library's words, if the text holds any.
void write_note(const lib::TextStream& stream, lib::NoteKind kind, const char* name) {
  char text[kNoticeBytes];
  if (lib::note_words(stream, kind, name, text, sizeof text) > 0) write_notice("%s", text);
}

}  // namespace

void write_pack_notices(const lib::TextStream& stream) {
  if (lib::packs_exactly(stream)) return;
  const lineio::LineNotes& notes = stream.notes;
  const lib::TextEnd& end = stream.end;
  for (const lib::NoteKind kind :
       {lib::NoteKind::cut, lib::NoteKind::comes_back_cut, lib::NoteKind::line_end_changed,
        lib::NoteKind::unended_last_line, lib::NoteKind::control_z}) {
    write_note(stream, kind, "q.q");
  }
  // A text with LF line ends reads as long lines, or as one line with no end.
  if (notes.cut.first_has_lf || notes.restored_cut.first_has_lf ||
      (end.last_line_unended && end.last_line_has_lf)) {
    char advice[128];
    std::snprintf(advice, sizeof advice, kHostWords.lf_advice, "q.q");
    write_notice("q.q seems to have LF line ends; make them CR LF first, %s", advice);
  }
  write_note(stream, lib::NoteKind::utf16_mark, "q.q");
}

void write_unpack_notices(const lib::TextStream& stream) {
  write_note(stream, lib::NoteKind::cut, "w.w");
}

}  // namespace packtext::programs
