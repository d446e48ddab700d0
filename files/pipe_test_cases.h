// What the tests of text line files on pipes expect alike on every host, each host making its
// pipes its own way (POSIX pipes named through /proc/self/fd, Windows named pipes): a pipe is
// written in bulk, whole 128-byte blocks before a stop or a read that may wait and the rest at
// the close; and a read takes what the pipe holds.

#ifndef FILES_PIPE_TEST_CASES_H_
#define FILES_PIPE_TEST_CASES_H_

#include <string>
#include <vector>

#include "files/text_line_file.h"
#include "lineio/bounded_line.h"

namespace packtext::files {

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

// The lines read from the file up to the end of its text, each at most capacity bytes.
inline std::vector<std::string> lines_to_the_end(TextLineFile& file, int capacity) {
  std::vector<std::string> lines;
  lineio::BoundedLine line{.capacity = static_cast<std::uint8_t>(capacity)};
  while (!at_end(file)) {
    read_line(file, line);
    lines.emplace_back(lineio::view(line));
  }
  return lines;
}

}  // namespace packtext::files

#endif  // FILES_PIPE_TEST_CASES_H_
