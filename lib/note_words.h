// The notes of a stream in words: one sentence a kind, as the programs' notices say them after
// "pack: " or "unpack: ", for a text of a given name. The programs, the C API and through it the
// bindings take their words from here, so that every surface says the same.

#ifndef LIB_NOTE_WORDS_H_
#define LIB_NOTE_WORDS_H_

#include "lib/text_stream.h"

namespace packtext::lib {

// The kinds, numbered as the C API numbers them (PACKTEXT_NOTE_CUT ...).
enum class NoteKind : int {
  cut = 1,
  comes_back_cut = 2,
  line_end_changed = 3,
  unended_last_line = 4,
  control_z = 5,
  lf_in_line = 6,
  utf16_mark = 7
};
inline constexpr int kNoteKinds = 7;

// Writes the sentence of that kind for the stream's text, named name, into text (at most size
// bytes with the closing NUL, as snprintf does) and returns its whole length; 0, writing an
// empty string, when the text holds nothing of the kind.
int note_words(const TextStream& stream, NoteKind kind, const char* name, char* text, int size);

}  // namespace packtext::lib

#endif  // LIB_NOTE_WORDS_H_
