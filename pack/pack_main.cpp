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
    TextTransfer transfer;
    if (take_text(source, packed, transfer)) {
      const TextCounts counts =
          pack::pack_text(transfer.text, transfer.size, transfer.room, transfer.room_size);
      put_text(source, packed, counts);
      if (counts.taken > 0) continue;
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
