/*
 * Turns what a stream has counted about its text into one English sentence for each kind of note.
 * note_words picks the sentence by kind, first checking that something of the kind was found and,
 * for kinds that only packing has, that the stream packs. Kinds counted in lines go through
 * line_words, which chooses between singular and plural; the others are formatted straight from
 * the record of the text's end. The stream is only read, so notes can be asked for in any order
 * and repeatedly.
 */
#include "lib/note_words.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace packtext::lib {
namespace {

// "1 <one>: line N of <name>." or "K <many>; the first is line N of <name>."
int line_words(const lineio::LineCount& counted, const char* one, const char* many,
               const char* name, char* text, int size) {
  // size must not be negative: it would turn into a huge capacity here.
  const auto capacity = static_cast<std::size_t>(size);
  if (counted.count == 1) {
    return std::snprintf(text, capacity, "1 %s: line %" PRId64 " of %s.", one, counted.first, name);
  }
  return std::snprintf(text, capacity, "%" PRId64 " %s; the first is line %" PRId64 " of %s.",
                       counted.count, many, counted.first, name);
}

}  // namespace

int note_words(const TextStream& stream, NoteKind kind, const char* name, char* text, int size) {
  const lineio::LineNotes& notes = stream.notes;
  const TextEnd& end = stream.end;
  // The codec is read whatever the kind, so the stream must have been started.
  const bool packs = stream.codec->packs;
  const bool lf = stream.line_ends == LineEnds::lf;
  const auto capacity = static_cast<std::size_t>(size);
  // Each return of 0 below relies on this for its empty string; with size 0 text is not touched.
  if (size > 0) text[0] = '\0';
  switch (kind) {
    // The one line count that both directions report. The capacities are spelled out in the words,
    // so they must be kept in step with the codecs by hand.
    case NoteKind::cut:
      if (notes.cut.count == 0) return 0;
      return packs ? line_words(notes.cut, "line did not fit in 255 bytes and was cut",
                                "lines did not fit in 255 bytes and were cut", name, text, size)
                   : line_words(notes.cut, "line did not fit in 160 bytes and was cut",
                                "lines did not fit in 160 bytes and were cut", name, text, size);
    case NoteKind::comes_back_cut:
      if (!packs || notes.restored_cut.count == 0) return 0;
      return line_words(
          notes.restored_cut, "line will not fit in unpack's 160 bytes and will come back cut",
          "lines will not fit in unpack's 160 bytes and will come back cut", name, text, size);
    // With LF line ends a CR LF changes as well as a lone CR, so the words differ by setting
    // though the counter is the same.
    case NoteKind::line_end_changed:
      if (!packs || notes.lone_cr.count == 0) return 0;
      return lf ? line_words(notes.lone_cr,
                             "line ends in a CR, with or without an LF, and will come back "
                             "ending in LF",
                             "lines end in a CR, with or without an LF, and will come back "
                             "ending in LF",
                             name, text, size)
                : line_words(notes.lone_cr,
                             "line ends in a CR without an LF and will come back ending in CR LF",
                             "lines end in a CR without an LF and will come back ending in CR LF",
                             name, text, size);
    case NoteKind::unended_last_line:
      // The unended line is the last one counted, so the line count is also its number.
      if (!end.last_line_unended) return 0;
      return std::snprintf(text, capacity,
                           "the last line of %s, line %" PRId64
                           ", has no line end and will come back with %s.",
                           name, notes.lines, lf ? "LF" : "CR LF");
    case NoteKind::control_z: {
      if (!end.control_z) return 0;
      const char* done = packs ? "packed" : "unpacked";
      if (end.after_control_z == 0) {
        return std::snprintf(text, capacity,
                             "the Ctrl-Z that ends %s, in line %" PRId64 ", will not come back.",
                             name, end.control_z_line);
      }
      // A negative value means the number of bytes after the Ctrl-Z is not known, so the sentence
      // leaves it out.
      if (end.after_control_z < 0) {
        return std::snprintf(
            text, capacity, "a Ctrl-Z in line %" PRId64 " of %s ends the text; the rest is not %s.",
            end.control_z_line, name, done);
      }
      if (end.after_control_z == 1) {
        return std::snprintf(text, capacity,
                             "a Ctrl-Z in line %" PRId64
                             " of %s ends the text; the 1 byte after it is not %s.",
                             end.control_z_line, name, done);
      }
      return std::snprintf(text, capacity,
                           "a Ctrl-Z in line %" PRId64 " of %s ends the text; the %" PRId64
                           " bytes after it are not %s.",
                           end.control_z_line, name, end.after_control_z, done);
    }
    case NoteKind::lf_in_line:
      if (!packs || notes.lf_in_line.count == 0) return 0;
      return line_words(
          notes.lf_in_line, "line holds an LF byte, which ends no line with CR LF line ends",
          "lines hold an LF byte, which ends no line with CR LF line ends", name, text, size);
    case NoteKind::utf16_mark:
      if (!packs || !end.utf16_mark) return 0;
      return std::snprintf(text, capacity,
                           "%s starts with a UTF-16 byte-order mark; pack takes 8-bit text, so "
                           "save it as UTF-8 or ANSI first.",
                           name);
  }
  // Reached only for a number outside the enumerators, which a cast from int can give.
  return 0;
}

}  // namespace packtext::lib
