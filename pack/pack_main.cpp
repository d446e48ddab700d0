// pack: packs the text file "q.q" of the current folder into "w.w".

#include "lineio/bounded_line.h"
#include "lineio/program_frame.h"
#include "lineio/text_line_file.h"
#include "pack/pack_line.h"

namespace {

lineio::TextLineFile source;
lineio::TextLineFile packed;
lineio::BoundedLine line{.capacity = pack::kLineCapacity};

}  // namespace

int main() {
  using namespace lineio;
  start_program();
  open_read(source, "q.q");
  check_io();
  create_write(packed, "w.w");
  check_io();
  for (;;) {
    LineTransfer transfer;
    if (take_line(source, line.capacity, packed, pack::kLineCapacity, transfer)) {
      put_line(packed, pack::pack_bytes(transfer.text, transfer.length, transfer.room));
      continue;
    }
    const bool done = at_end(source);
    check_io();
    if (done) break;
    read_line(source, line);
    check_io();
    pack::pack_line(line);
    write_line(packed, line);
    check_io();
  }
  close(packed);
  check_io();
  end_program(0);
}
