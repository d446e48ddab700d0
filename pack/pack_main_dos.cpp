// pack for DOS: packs the text file "q.q" of the current folder into "w.w", one line at a
// time, with the literal packer: the fast packer's tables do not fit in the memory of a DOS
// program, and its vector code needs SSE2. The bytes and the reports are those of every host.

#include "files/program_frame.h"
#include "files/text_line_file.h"
#include "lineio/bounded_line.h"
#include "pack/pack_line.h"
#include "pack/pack_notice.h"
#include "pack/pack_program.h"
#include "pack/restore_check.h"

namespace packtext {
namespace {

files::TextLineFile source;
files::TextLineFile packed;
lineio::LineNotes notes;
lineio::BoundedLine line{.capacity = pack::kLineCapacity};

}  // namespace
}  // namespace packtext

int main(int argc, char** argv) {
  using namespace packtext;
  using namespace packtext::files;
  start_program(pack::kProgram, argc, argv);
  open_read(source, "q.q");
  check_io();
  create_write(packed, "w.w", source);
  check_io();
  bool utf16_mark = false;
  for (;;) {
    const bool done = at_end(source);
    check_io();
    if (done) break;
    if (BufferedText start; notes.lines == 0 && take_text(source, start)) {
      utf16_mark = pack::is_utf16_mark(start.bytes, start.size);
    }
    const bool cut_at_reading = read_line(source, line);
    check_io();
    const int source_length = line.length;
    const bool cut = pack::pack_line_literal(line) || cut_at_reading;
    pack::count_packed_line(notes, cut, source_length, line, source.last_end == LineEnd::cr);
    write_line(packed, line);
    check_io();
  }
  close(packed);
  check_io();
  pack::tell_notice_at_end(notes, source, line, utf16_mark);
  end_program(0);
}
