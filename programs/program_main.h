// The body of both programs on every host, which each program's main runs with what the
// program is: it opens the input, then creates the output (so that a missing input leaves the
// output as it was), feeds the stream machine from the one and writes what it gives to the
// other, closes the output and writes the notices at the end. Every file operation is followed
// by check_io, so the first failure stops the program with its report.

#ifndef PROGRAMS_PROGRAM_MAIN_H_
#define PROGRAMS_PROGRAM_MAIN_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "lib/text_stream.h"
#include "programs/program_frame.h"
#include "programs/text_line_file.h"

namespace packtext::programs {

struct Program {
  ProgramInfo info;
  const lib::StreamCodec* codec;
  void* work;  // the codec's working storage, or nullptr
  // Whether the bytes after a Ctrl-Z that ended the text are counted for the notice, reading
  // the input to its end after the output is closed.
  bool counts_after_control_z;
  // The notice at the normal end, from what the stream found.
  void (*write_notices)(const lib::TextStream& stream);
};

// What a program's stream holds of a line that the output's buffer has no space for before its
// request: the output buffer a stream is started with, as its size says.
using HeldLine =
    std::array<std::uint8_t, lib::least_out_size(lineio::kMaxLineCapacity) + lineio::kSpareBytes>;
inline constexpr int kHeldLineSize = lib::least_out_size(lineio::kMaxLineCapacity);

// The loop of the body: feeds the stream from the input's buffer and lets it write into the
// output's, which both keep the over-read margin, to the end of the text. A request is read
// once the stream has taken all that was read, and written once the stream has filled it.
// Stops the program at the first failure.
[[gnu::always_inline]] inline void stream_files(TextLineFile& input, TextLineFile& output,
                                                lib::TextStream& stream) {
  bool input_done = false;
  for (;;) {
    lib::StreamIn in{&input.buffer[static_cast<std::size_t>(input.position)],
                     static_cast<std::size_t>(input.end - input.position), 0};
    lib::StreamOut out{&output.buffer[static_cast<std::size_t>(output.position)],
                       static_cast<std::size_t>(output.request - output.position), 0};
    const lib::StreamStatus status = lib::run_stream(
        stream, out, in, input_done ? lib::StreamMode::end : lib::StreamMode::gather, true);
    input.position += static_cast<int>(in.pos);
    output.position += static_cast<int>(out.pos);
    if (output.position == output.request) {
      hand_over_request(output);
      check_io();
    }
    if (status == lib::StreamStatus::more_output) continue;
    if (stream.finished) return;
    if (lib::text_ended(stream)) {
      input_done = true;
    } else if (input.position == input.end && !input_done) {
      input_done = !refill(input);
      check_io();
    }
  }
}

// The program's files and stream, for its whole run.
inline constinit TextLineFile input_file;
inline constinit TextLineFile output_file;
inline constinit lib::TextStream program_stream;
inline constinit HeldLine held_line{};

// Inline, as stream_files is, so that the checks of the run are the main's own: on DOS a report
// names a check by its code address, which the map of the link places in main.
[[noreturn, gnu::always_inline]] inline void run_program(const Program& program, int argc,
                                                         const char* const* argv) {
  start_program(program.info, argc, argv);
  open_read(input_file, program.info.input);
  check_io();
  create_write(output_file, program.info.output, input_file);
  check_io();
  lib::start_stream(program_stream, *program.codec,
                    {nullptr, 0, held_line.data(), kHeldLineSize, program.work});
  stream_files(input_file, output_file, program_stream);
  close(output_file);
  check_io();
  if (program.counts_after_control_z && lib::text_ended(program_stream)) {
    lib::count_after_control_z(program_stream, count_rest(input_file));
  }
  program.write_notices(program_stream);
  end_program(0);
}

}  // namespace packtext::programs

#endif  // PROGRAMS_PROGRAM_MAIN_H_
