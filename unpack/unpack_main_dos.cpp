// unpack for DOS: restores the packed file "w.w" of the current folder into the text file
// "e.e", one line at a time, with the literal unpacker, which needs no tables of its own. The
// bytes and the reports are those of every host.

#include "files/program_frame.h"
#include "files/text_line_file.h"
#include "lineio/bounded_line.h"
#include "unpack/unpack_line.h"
#include "unpack/unpack_program.h"

namespace packtext {
namespace {

files::TextLineFile packed;
files::TextLineFile restored;
lineio::LineNotes notes;
lineio::BoundedLine line{.capacity = unpack::kLineCapacity};

}  // namespace
}  // namespace packtext

int main(int argc, char** argv) {
  using namespace packtext;
  using namespace packtext::files;
  start_program(unpack::kProgram, argc, argv);
  open_read(packed, "w.w");
  check_io();
  create_write(restored, "e.e", packed);
  check_io();
  for (;;) {
    const bool done = at_end(packed);
    check_io();
    if (done) break;
    const bool cut_at_reading = read_line(packed, line);
    check_io();
    const bool cut = unpack::unpack_line_literal(line) || cut_at_reading;
    lineio::count_line(notes, cut, line.bytes.data(), line.length);
    write_line(restored, line);
    check_io();
  }
  close(restored);
  check_io();
  unpack::tell_notice(notes);
  end_program(0);
}
