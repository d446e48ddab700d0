// What the tests of text line files on pipes expect alike on every host, each host making its
// pipes its own way (POSIX pipes named through /proc/self/fd, Windows named pipes): a pipe is
// written in bulk, whole 128-byte blocks before a stop or a read that may wait and the rest at
// the close; and a read takes what the pipe holds. With the helpers that read and write lines
// as the programs do.

#ifndef PROGRAMS_PIPE_TEST_CASES_H_
#define PROGRAMS_PIPE_TEST_CASES_H_

#include <string>
#include <string_view>
#include <vector>

#include "lib/text_stream.h"
#include "lineio/bounded_line.h"
#include "lineio/line_notes.h"
#include "programs/program_main.h"
#include "programs/text_line_file.h"

namespace packtext::programs {

struct PipeWriteCase {
  std::vector<int> lines;  // the lengths of the lines written, each with its CR LF
  int whole_blocks;        // what the pipe holds after write_whole_blocks
  int closed;              // and after the close
};

inline const PipeWriteCase kPipeWriteCases[] = {
    {{100, 100, 60}, 256, 266},
    {{126}, 128, 128},
    {{10}, 0, 12},
    {{255, 255, 255}, 768, 771},
};

struct PipeReadCase {
  std::string sent;  // what the other end sends, all before the first read
  int capacity;      // of the lines read
  std::vector<std::string> lines;
};

inline const PipeReadCase kPipeReadCases[] = {
    // The first line is cut at the capacity and the rest of it skipped; the last has no end.
    {std::string(200, 'a') + "\r\n" + std::string(98, 'b'),
     100,
     {std::string(100, 'a'), std::string(98, 'b')}},
    {"x\r\ny\r\n", 255, {"x", "y"}},
    {"a\rb\r\r\n\x1a"
     "after",
     255,
     {"a", "b", ""}},
};

// A codec for the stream machine that keeps each line as it is, of any capacity up to 255.
template <int kCapacity>
inline constexpr lib::StreamCodec kKeepLines{
    kCapacity, nullptr,
    [](lineio::LineNotes& notes, lineio::BoundedLine& line, bool cut, bool /*lone_cr*/) {
      lineio::count_line(notes, cut, line.bytes.data(), line.length);
    },
    false};

// The lines read from the file up to the end of its text, each at most capacity bytes (100 or
// 255), as the programs read them: through the stream machine, a request at a time.
inline std::vector<std::string> lines_to_the_end(TextLineFile& file, int capacity) {
  HeldLine held;
  lib::TextStream stream;
  lib::start_stream(stream, capacity == 100 ? kKeepLines<100> : kKeepLines<255>,
                    {nullptr, 0, held.data(), kHeldLineSize, nullptr});
  std::string out(64 * 1024, '\0');
  std::size_t written = 0;
  bool done = false;
  while (!stream.finished) {
    lib::StreamIn in{&file.buffer[static_cast<std::size_t>(file.position)],
                     static_cast<std::size_t>(file.end - file.position), 0};
    lib::StreamOut to{reinterpret_cast<std::uint8_t*>(out.data()) + written,
                      out.size() - lineio::kSpareBytes - written, 0};
    lib::run_stream(stream, to, in, done ? lib::StreamMode::end : lib::StreamMode::gather, true);
    file.position += static_cast<int>(in.pos);
    written += to.pos;
    if (lib::text_ended(stream)) done = true;
    if (!done && file.position == file.end) done = !refill(file);
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < written;) {
    const std::size_t end = out.find("\r\n", at);
    lines.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Writes a line and CR LF as the stream machine does, into the space before the next request,
// handing over each request once it is full.
inline void write_line(TextLineFile& file, std::string_view line) {
  const std::string bytes = std::string(line) + "\r\n";
  for (const char byte : bytes) {
    file.buffer[static_cast<std::size_t>(file.position++)] = static_cast<std::uint8_t>(byte);
    if (file.position == file.request) hand_over_request(file);
  }
}

}  // namespace packtext::programs

#endif  // PROGRAMS_PIPE_TEST_CASES_H_
