#include "programs/packtext/text_notes.h"

#include "lib/note_words.h"

namespace packtext::programs {

namespace {

// The outcome as a stream that has run over the whole text, for the library's words.
lib::TextStream as_stream(const ConvertSettings& settings, const ConvertOutcome& outcome) {
  lib::TextStream stream;
  stream.codec = settings.codec;
  stream.line_ends = settings.line_ends;
  stream.notes = outcome.notes;
  stream.end = outcome.end;
  return stream;
}

// The note in the library's words, however long the name makes it; empty for none.
std::string note_text(const lib::TextStream& stream, lib::NoteKind kind, const std::string& name) {
  const int n = lib::note_words(stream, kind, name.c_str(), nullptr, 0);
  if (n <= 0) return {};
  // The closing NUL goes where a std::string keeps its own.
  std::string text(static_cast<std::size_t>(n), '\0');
  lib::note_words(stream, kind, name.c_str(), text.data(), n + 1);
  return text;
}

}  // namespace

bool comes_back_whole(const ConvertSettings& settings, const ConvertOutcome& outcome) {
  const lineio::LineNotes& notes = outcome.notes;
  if (!settings.codec->packs) {
    return notes.cut.count == 0 && !(outcome.end.control_z && outcome.end.after_control_z != 0);
  }
  return lib::packs_exactly(as_stream(settings, outcome));
}

void say_notes(Report& report, int verbosity, const ConvertSettings& settings,
               const ConvertOutcome& outcome, const std::string& name, bool as_errors) {
  const auto say = [&](const std::string& words) {
    if (as_errors) {
      say_error(report, words);
    } else {
      say_warning(report, verbosity, words);
    }
  };
  const lib::TextStream stream = as_stream(settings, outcome);
  const bool packs = settings.codec->packs;
  for (const lib::NoteKind kind :
       {lib::NoteKind::cut, lib::NoteKind::comes_back_cut, lib::NoteKind::line_end_changed,
        lib::NoteKind::unended_last_line, lib::NoteKind::control_z}) {
    // Unpacking writes every line with its line end, and a Ctrl-Z that ends a packed text
    // alone loses nothing.
    if (!packs && (kind == lib::NoteKind::unended_last_line ||
                   (kind == lib::NoteKind::control_z && outcome.end.after_control_z == 0))) {
      continue;
    }
    const std::string text = note_text(stream, kind, name);
    if (!text.empty()) say(text);
  }
  if (!packs) return;
  const lineio::LineNotes& notes = outcome.notes;
  const bool lf_signs = notes.cut.first_has_lf || notes.restored_cut.first_has_lf ||
                        (outcome.end.last_line_unended && outcome.end.last_line_has_lf);
  if (settings.line_ends == lib::LineEnds::crlf && lf_signs) {
    say(name + " seems to have LF line ends; --lf reads them");
  }
  // Only where every line ends so: an LF alone ends no line with CR LF line ends.
  const std::int64_t ended = notes.lines - (outcome.end.last_line_unended ? 1 : 0);
  if (settings.line_ends == lib::LineEnds::lf && notes.lone_cr.count > 0 &&
      notes.lone_cr.count == ended) {
    say(name + " has CR LF or CR line ends; --crlf keeps CR LF");
  }
  const std::string mark = note_text(stream, lib::NoteKind::utf16_mark, name);
  if (!mark.empty()) say_warning(report, verbosity, mark);
}

}  // namespace packtext::programs
