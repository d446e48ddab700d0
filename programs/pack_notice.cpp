/*
 * Turns the counts and flags gathered while a text was packed into sentences for the person who
 * ran pack. One test over all the losses decides whether anything is said. After it come the
 * notices of the losses and then the hints about LF line ends and UTF-16, which are reached only
 * when some loss was found. The stream is only read here, so its notes must be complete before the
 * call.
 */
#include "programs/pack_notice.h"

#include <cinttypes>
#include <cstdio>

#include "programs/host_console.h"
#include "programs/program_frame.h"

namespace packtext::programs {

void write_pack_notices(const lib::TextStream& stream) {
  const lineio::LineNotes& notes = stream.notes;
  const lib::TextEnd& end = stream.end;
  const bool noticed = notes.cut.count > 0 || notes.restored_cut.count > 0 ||
                       notes.lone_cr.count > 0 || end.last_line_unended || end.control_z;
  if (!noticed) return;
  write_line_notice(notes.cut, "line did not fit in 255 bytes and was cut",
                    "lines did not fit in 255 bytes and were cut", "q.q");
  write_line_notice(notes.restored_cut,
                    "line will not fit in unpack's 160 bytes and will come back cut",
                    "lines will not fit in unpack's 160 bytes and will come back cut", "q.q");
  write_line_notice(notes.lone_cr,
                    "line ends in a CR without an LF and will come back ending in CR LF",
                    "lines end in a CR without an LF and will come back ending in CR LF", "q.q");
  if (end.last_line_unended) {
    write_notice("the last line of q.q, line %" PRId64
                 ", has no line end and will come back with CR LF.",
                 notes.lines);
  }
  // Below 0, after_control_z gives no number to print; 1 needs the singular; 0 falls to the last
  // branch, where only the Ctrl-Z itself is lost.
  if (end.control_z && end.after_control_z != 0) {
    if (end.after_control_z < 0) {
      write_notice("a Ctrl-Z in line %" PRId64 " of q.q ends the text; the rest is not packed.",
                   end.control_z_line);
    } else if (end.after_control_z == 1) {
      write_notice("a Ctrl-Z in line %" PRId64
                   " of q.q ends the text; the 1 byte after it is not packed.",
                   end.control_z_line);
    } else {
      write_notice("a Ctrl-Z in line %" PRId64 " of q.q ends the text; the %" PRId64
                   " bytes after it are not packed.",
                   end.control_z_line, end.after_control_z);
    }
  } else if (end.control_z) {
    write_notice("the Ctrl-Z that ends q.q, in line %" PRId64 ", will not come back.",
                 end.control_z_line);
  }
  // A text with LF line ends reads as long lines, or as one line with no end.
  if (notes.cut.first_has_lf || notes.restored_cut.first_has_lf ||
      (end.last_line_unended && end.last_line_has_lf)) {
    char advice[128];
    // The host's advice is the format itself, so it may hold one %s at most and no other
    // conversion. The DOS words hold none, and snprintf then ignores the name.
    std::snprintf(advice, sizeof advice, kHostWords.lf_advice, "q.q");
    write_notice("q.q seems to have LF line ends; make them CR LF first, %s", advice);
  }
  if (end.utf16_mark) {
    write_notice(
        "q.q starts with a UTF-16 byte-order mark; pack takes 8-bit text, so save it as UTF-8 "
        "or ANSI first.");
  }
}

}  // namespace packtext::programs
