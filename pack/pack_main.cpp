// pack: packs the text file "q.q" of the current folder into "w.w".

#include "files/program_frame.h"
#include "files/text_line_file.h"
#include "lineio/bounded_line.h"
#include "pack/pack_line.h"
#include "pack/pack_notice.h"
#include "pack/pack_program.h"
#include "pack/pack_work.h"
#include "pack/restore_check.h"

namespace packtext {
namespace {

files::TextLineFile source;
files::TextLineFile packed;
lineio::LineNotes notes;
lineio::BoundedLine line{.capacity = pack::kLineCapacity};
pack::PackWork work;

}  // namespace
}  // namespace packtext

int main(int argc, char** argv) {
  using namespace packtext;
  using namespace packtext::files;
  using namespace packtext::lineio;
  start_program(pack::kProgram, argc, argv);
  open_read(source, "q.q");
  check_io();
  create_write(packed, "w.w", source);
  check_io();
  bool utf16_mark = false;
  at_end(source);
  check_io();
  // Only looks at the first bytes: without a text_taken call they stay in the source for the loop
  // to pack.
  if (BufferedText start; take_text(source, start)) {
    utf16_mark = pack::is_utf16_mark(start.bytes, start.size);
  }
  // Each round first packs whole lines from buffer to buffer. When that takes nothing, one line
  // goes through read_line and pack_line instead, which covers a line too long or without an end,
  // and the next round tries the buffers again.
  for (;;) {
    BufferedText text;
    BufferRoom room;
    if (take_text(source, text) && take_room(packed, room)) {
      const TextCounts counts = pack::pack_text(text.bytes, text.size, room.bytes, room.size, work);
      text_taken(source, counts.taken);
      room_written(packed, counts.written);
      add_notes(notes, counts.notes);
      // With nothing taken, a continue would repeat the same round forever.
      if (counts.taken > 0) continue;
    }
    const bool done = at_end(source);
    check_io();
    if (done) break;
    const bool cut_at_reading = read_line(source, line);
    check_io();
    // Saved now because pack_line changes the line and its length in place.
    const int source_length = line.length;
    // pack_line stands on the left of the || so that a line already cut at reading is still
    // packed.
    const bool cut = pack::pack_line(line) || cut_at_reading;
    pack::count_packed_line(notes, cut, source_length, line, source.last_end == LineEnd::cr);
    write_line(packed, line);
    check_io();
  }
  close(packed);
  check_io();
  pack::tell_notice_at_end(notes, source, line, utf16_mark);
  end_program(0);
}
