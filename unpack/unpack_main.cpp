// unpack: restores the packed file "w.w" of the current folder into the text file "e.e".

#include "lineio/bounded_line.h"
#include "lineio/program_frame.h"
#include "lineio/text_line_file.h"
#include "unpack/unpack_line.h"

namespace {

lineio::TextLineFile packed;
lineio::TextLineFile restored;
lineio::BoundedLine line{.capacity = unpack::kLineCapacity};

}  // namespace

int main() {
  using namespace lineio;
  start_program();
  open_read(packed, "w.w");
  check_io();
  create_write(restored, "e.e");
  check_io();
  for (;;) {
    TextTransfer transfer;
    if (take_text(packed, restored, transfer)) {
      const TextCounts counts =
          unpack::unpack_text(transfer.text, transfer.size, transfer.room, transfer.room_size);
      put_text(packed, restored, counts);
      // With nothing taken, control falls through to the single-line path, which gets past what
      // unpack_text stops at, such as a line with 160 bytes before its CR.
      if (counts.taken > 0) continue;
    }
    // Tested before the read, so an empty packed file writes no line.
    const bool done = at_end(packed);
    check_io();
    if (done) break;
    read_line(packed, line);
    check_io();
    unpack::unpack_line(line);
    write_line(restored, line);
    check_io();
  }
  // Closed before the last check, so a failure in closing is tested for ahead of end_program.
  close(restored);
  check_io();
  end_program(0);
}
