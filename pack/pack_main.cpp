// pack: packs the text file "q.q" of the current folder into "w.w".

#include "lineio/bounded_line.h"
#include "lineio/program_frame.h"
#include "lineio/text_line_file.h"
#include "pack/pack_line.h"

namespace {

constexpr lineio::ProgramInfo kProgram{
    .name = "pack",
    .summary = "Packs the text file q.q of the current folder into w.w, replacing any w.w there.",
    .input = "q.q",
    .capacity = pack::kLineCapacity,
    .lf_advice = true};

lineio::TextLineFile source;
lineio::TextLineFile packed;
lineio::LineCuts cuts;
lineio::BoundedLine line{.capacity = pack::kLineCapacity};

}  // namespace

int main(int argc, char** argv) {
  using namespace lineio;
  start_program(kProgram, argc, argv);
  open_read(source, "q.q");
  check_io();
  create_write(packed, "w.w", source);
  check_io();
  for (;;) {
    BufferedText text;
    BufferRoom room;
    if (take_text(source, text) && take_room(packed, room)) {
      const TextCounts counts = pack::pack_text(text.bytes, text.size, room.bytes, room.size);
      text_taken(source, counts.taken);
      room_written(packed, counts.written);
      add_cuts(cuts, counts.cuts);
      if (counts.taken > 0) continue;
    }
    const bool done = at_end(source);
    check_io();
    if (done) break;
    const bool cut_at_reading = read_line(source, line);
    check_io();
    const bool cut = pack::pack_line(line) || cut_at_reading;
    count_line(cuts, cut, line.bytes.data(), line.length);
    write_line(packed, line);
    check_io();
  }
  close(packed);
  check_io();
  end_program(0, cuts);
}
