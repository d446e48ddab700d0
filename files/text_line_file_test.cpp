#include "files/text_line_file.h"

// Pipes are made and opened by name (/proc/self/fd) on POSIX hosts only; Windows has its own
// test of the requests on pipes (text_line_file_win32_test.cpp).
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cstdlib>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/pipe_test_cases.h"
#include "tests/test_support.h"

namespace packtext::files {
namespace {

using testing_support::bytes_of;
using testing_support::hex;
using testing_support::read_file;
using testing_support::repeat;
using testing_support::write_file;

class TextLineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::make_scratch_folder();
    pending_error = 0;
  }
  void TearDown() override {
    pending_error = 0;
    testing_support::remove_tree(folder_);
  }
  std::string path(const char* name) const { return folder_ + "/" + name; }

  // The lines a reader of the given capacity finds in a regular file holding bytes, or in a
  // pipe that delivers them (where each load is what the pipe holds at the time). With take, the
  // lines are also copied to a file, through take_text wherever it hands out text, for as many
  // lines as lineio::split_line finds there and the room holds; the copy must hold the lines found,
  // each with its CR LF.
  std::vector<std::string> lines_of(const std::string& bytes, int capacity, bool through_pipe,
                                    bool take = false) {
    std::string name = path("in");
#if !defined(_WIN32)
    int ends[2] = {-1, -1};
    std::thread writer;
    if (through_pipe) {
      EXPECT_EQ(pipe(ends), 0);
      name = "/proc/self/fd/" + std::to_string(ends[0]);
      writer = std::thread([&] {
        EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(ends[1]);
      });
    }
#endif
    if (!through_pipe) write_file(name, bytes);
    TextLineFile file;
    open_read(file, name.c_str());
    std::vector<std::string> lines;
    lineio::BoundedLine line{.capacity = static_cast<std::uint8_t>(capacity)};
    TextLineFile copy;
    if (take) create_write(copy, path("copy").c_str());
    std::string expected_copy;
    while (lines.size() < 10000) {
      BufferedText text;
      BufferRoom room;
      if (take && take_text(file, text) && take_room(copy, room)) {
        // Whole lines while they fit the room, as a program takes them.
        lineio::TextCounts counts;
        int length = 0;
        int next = 0;
        while (lineio::split_line(text.bytes + counts.taken, text.size - counts.taken, capacity,
                                  length, next) &&
               room.size - counts.written >= length + 2) {
          lines.emplace_back(reinterpret_cast<const char*>(text.bytes + counts.taken), length);
          std::string_view(lines.back() + "\r\n")
              .copy(reinterpret_cast<char*>(room.bytes + counts.written), length + 2);
          expected_copy += lines.back() + "\r\n";
          counts.taken += next;
          counts.written += length + 2;
        }
        text_taken(file, counts.taken);
        room_written(copy, counts.written);
        if (counts.taken > 0) continue;
      }
      if (at_end(file)) break;
      read_line(file, line);
      lines.push_back(bytes_of(line));
      if (take) write_line(copy, line);
      expected_copy += lines.back() + "\r\n";
    }
    EXPECT_TRUE(at_end(file));
    close(file);
    if (take) {
      close(copy);
      EXPECT_EQ(read_file(path("copy")), expected_copy);
    }
    EXPECT_EQ(pending_error, 0);
#if !defined(_WIN32)
    if (through_pipe) {
      // The reader may stop at a Ctrl-Z before the writer is done.
      std::vector<char> rest(bytes.size() + 1);
      while (read(ends[0], rest.data(), rest.size()) > 0) {
      }
      writer.join();
      ::close(ends[0]);
    }
#endif
    return lines;
  }

  std::string folder_;
};

TEST_F(TextLineFileTest, ReadLine) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    int capacity;
    Lines expected;
  };
  const std::string long_line = repeat('a', 300);
  // A CR that ends the first load of a regular file and its LF that starts the next.
  std::string bulk_edge;
  Lines bulk_edge_lines;
  for (int i = 0; i < kBulkBytes / kBlockBytes - 1; ++i) {
    bulk_edge += repeat('a', 126) + "\r\n";
    bulk_edge_lines.push_back(repeat('a', 126));
  }
  bulk_edge += repeat('c', 127) + "\r\nb";
  bulk_edge_lines.push_back(repeat('c', 127));
  bulk_edge_lines.push_back("b");
  const Case cases[] = {
      {"two lines", "abc\r\ndef\r\n", 255, {"abc", "def"}},
      {"lone LF is data", "abc\ndef\r\n", 255, {"abc\ndef"}},
      {"CR CR LF ends two lines", "abc\r\r\nx", 255, {"abc", "", "x"}},
      {"last line without line end", "abc", 255, {"abc"}},
      {"last line ended by CR alone", "abc\r", 255, {"abc"}},
      {"LF CR LF", "\n\r\n", 255, {"\n"}},
      {"empty file", "", 255, {}},
      {"empty lines", "\r\n\r\n", 255, {"", ""}},
      {"Ctrl-Z ends the text",
       std::string("ab\x1a"
                   "cd\r\n"),
       255,
       {"ab"}},
      {"Ctrl-Z first",
       std::string("\x1a"
                   "abc\r\n"),
       255,
       {}},
      {"Ctrl-Z after a line end",
       std::string("abc\r\n\x1a"
                   "def\r\n"),
       255,
       {"abc"}},
      {"Ctrl-Z after a CR", std::string("ab\r\x1a\n"), 255, {"ab"}},
      {"bytes 0 and above 127 are data",
       std::string("a\0\xFF\x80", 4) + "\r\n",
       255,
       {std::string("a\0\xFF\x80", 4)}},
      {"longer than the capacity", long_line + "\r\ny", 255, {repeat('a', 255), "y"}},
      {"exactly the capacity", repeat('b', 255) + "\r\nz\r\n", 255, {repeat('b', 255), "z"}},
      {"capacity then lone CR", repeat('b', 255) + "\r\r\nz", 255, {repeat('b', 255), "", "z"}},
      {"capacity 160", repeat('c', 170) + "\r\nd", 160, {repeat('c', 160), "d"}},
      {"Ctrl-Z in the skipped rest",
       repeat('a', 280) + "\x1a"
                          "b\r\nc",
       255,
       {repeat('a', 255)}},
      {"CR ends a 128-byte load, LF starts the next",
       repeat('a', 127) + "\r\nb\r\n",
       255,
       {repeat('a', 127), "b"}},
      {"line end across loads after a cut",
       repeat('a', 383) + "\r\nb",
       255,
       {repeat('a', 255), "b"}},
      {"CR as the last byte of a load, then CR",
       repeat('a', 127) + "\r\r\nb",
       255,
       {repeat('a', 127), "", "b"}},
      {"CR as the last byte of a bulk load", bulk_edge, 255, bulk_edge_lines},
  };
#if defined(_WIN32)
  constexpr bool kSources[] = {false};
#else
  constexpr bool kSources[] = {false, true};  // a regular file, a pipe
#endif
  for (const bool through_pipe : kSources) {
    for (const bool take : {false, true}) {
      for (const Case& c : cases) {
        EXPECT_EQ(lines_of(c.bytes, c.capacity, through_pipe, take), c.expected)
            << c.name << (through_pipe ? " (pipe)" : " (regular file)")
            << (take ? ", through take_text" : "");
      }
    }
  }
}

// read_line tells a cut only when bytes of the line were skipped: not for a line that fills
// the capacity and ends there, at the end of the file or at a Ctrl-Z.
TEST_F(TextLineFileTest, ReadLineTellsACut) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<bool> cuts;  // one for each line, capacity 4
  };
  const Case cases[] = {
      {"short lines", "ab\r\ncd\r\n", {false, false}},
      {"a line at the capacity", "abcd\r\nef", {false, false}},
      {"a line past it", "abcdef\r\ngh\r\n", {true, false}},
      {"at the capacity, then the end", "abcd", {false}},
      {"past it, then the end", "abcde", {true}},
      {"at the capacity, then Ctrl-Z", "abcd\x1a", {false}},
      {"past it, then Ctrl-Z", "abcde\x1a", {true}},
      {"past it over loads", repeat('x', kBulkBytes + 10) + "\r\ny", {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path("in"), c.bytes);
    TextLineFile file;
    open_read(file, path("in").c_str());
    std::vector<bool> cuts;
    lineio::BoundedLine line{.capacity = 4};
    while (!at_end(file)) cuts.push_back(read_line(file, line));
    EXPECT_EQ(cuts, c.cuts);
    close(file);
    EXPECT_EQ(pending_error, 0);
  }
}

TEST_F(TextLineFileTest, TakingTextOrRoomRefusesWithoutChangingAnything) {
  write_file(path("in"), "abc\r\n");
  TextLineFile in;
  TextLineFile out;
  TextLineFile unopened;
  open_read(in, path("in").c_str());
  create_write(out, path("out").c_str());
  BufferedText text;
  BufferRoom room;
  EXPECT_FALSE(take_text(in, text));  // nothing read yet
  ASSERT_FALSE(at_end(in));           // loads the buffer
  EXPECT_FALSE(take_text(unopened, text));
  EXPECT_FALSE(take_text(out, text));
  EXPECT_FALSE(take_room(unopened, room));
  EXPECT_FALSE(take_room(in, room));
  pending_error = 101;
  EXPECT_FALSE(take_text(in, text));
  EXPECT_FALSE(take_room(out, room));
  pending_error = 0;
  // The refusals took nothing: the text and the room are there, and the line reads whole.
  ASSERT_TRUE(take_text(in, text));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.bytes), text.size), "abc\r\n");
  ASSERT_TRUE(take_room(out, room));
  lineio::BoundedLine line;
  read_line(in, line);
  EXPECT_EQ(bytes_of(line), "abc");
  EXPECT_EQ(pending_error, 0);
  close(in);
  close(out);
  EXPECT_EQ(read_file(path("out")), "");
}

TEST_F(TextLineFileTest, AtEndConsumesNothing) {
  write_file(path("in"), "x\r\n");
  TextLineFile file;
  open_read(file, path("in").c_str());
  EXPECT_FALSE(at_end(file));
  EXPECT_FALSE(at_end(file));
  lineio::BoundedLine line;
  read_line(file, line);
  EXPECT_EQ(bytes_of(line), "x");
  EXPECT_TRUE(at_end(file));
  EXPECT_TRUE(at_end(file));
  EXPECT_EQ(pending_error, 0);
}

TEST_F(TextLineFileTest, WriteLineAddsCrLf) {
  TextLineFile file;
  create_write(file, path("out").c_str());
  write_line(file, lineio::line_of(""));
  write_line(file, lineio::line_of(std::string("a\0\n", 3)));
  write_line(file, lineio::line_of(repeat('x', 255)));
  close(file);
  EXPECT_EQ(pending_error, 0);
  EXPECT_EQ(read_file(path("out")),
            "\r\n" + std::string("a\0\n\r\n", 5) + repeat('x', 255) + "\r\n");
}

TEST_F(TextLineFileTest, CreateWriteEmptiesAnExistingFile) {
  write_file(path("out"), "old contents");
  TextLineFile file;
  create_write(file, path("out").c_str());
  close(file);
  EXPECT_EQ(pending_error, 0);
  EXPECT_EQ(read_file(path("out")), "");
}

#if !defined(_WIN32)
// A pipe shows the requests themselves: what the reader left in it, what the writer put in.
int pending_in_pipe(int handle) {
  int n = -1;
  ioctl(handle, FIONREAD, &n);
  return n;
}

// A read from a pipe takes what is there, as much as the buffer holds: the pipe is empty after
// the first; a terminal is asked for 128 bytes at a time.
TEST_F(TextLineFileTest, ReadRequestsOnPipesAndTerminals) {
  for (const PipeReadCase& c : kPipeReadCases) {
    SCOPED_TRACE(hex(c.sent));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
    ::close(ends[1]);
    TextLineFile file;
    open_read(file, ("/proc/self/fd/" + std::to_string(ends[0])).c_str());
    EXPECT_FALSE(at_end(file));
    EXPECT_EQ(pending_in_pipe(ends[0]), 0);
    EXPECT_EQ(lines_to_the_end(file, c.capacity), c.lines);
    close(file);
    ::close(ends[0]);
    EXPECT_EQ(pending_error, 0);
  }

  const std::string bytes = repeat('a', 200) + "\r\n" + repeat('b', 98) + "\r\n";
  TextLineFile file;
  // A terminal in raw mode, so that its reads are not a line at a time.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const int keep = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(keep, 0);
  termios mode{};
  ASSERT_EQ(tcgetattr(keep, &mode), 0);
  cfmakeraw(&mode);
  ASSERT_EQ(tcsetattr(keep, TCSANOW, &mode), 0);
  ASSERT_EQ(write(master, bytes.data(), bytes.size()), 302);
  open_read(file, terminal.c_str());
  EXPECT_FALSE(at_end(file));
  EXPECT_EQ(pending_in_pipe(keep), 302 - 128);
  close(file);
  ::close(keep);
  ::close(master);
  EXPECT_EQ(pending_error, 0);
}

#if defined(F_GETPIPE_SZ)
// Either end of a pipe, once open, lets the pipe hold a whole request; a wider pipe keeps
// its size.
TEST_F(TextLineFileTest, PipesHoldAWholeRequest) {
  const auto close_both = [](const int ends[2]) {
    ::close(ends[0]);
    ::close(ends[1]);
  };
  int probe[2];
  ASSERT_EQ(pipe(probe), 0);
  // The host may refuse this user pipes that large (pipe-max-size, pipe-user-pages-soft).
  const bool refused = fcntl(probe[0], F_SETPIPE_SZ, 2 * kBulkBytes) < 0;
  close_both(probe);
  if (refused) GTEST_SKIP() << "the host refuses pipes of two requests";
  struct Case {
    bool reading;
    int before;  // 0 for the host's default
    int after;
  };
  const Case cases[] = {
      {true, 0, kBulkBytes},
      {false, 0, kBulkBytes},
      {true, 2 * kBulkBytes, 2 * kBulkBytes},
      {false, 2 * kBulkBytes, 2 * kBulkBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reading ? "reading" : "writing") + " from " +
                 std::to_string(c.before));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    if (c.before != 0) {
      EXPECT_EQ(fcntl(ends[0], F_SETPIPE_SZ, c.before), c.before);
    } else {
      EXPECT_LT(fcntl(ends[0], F_GETPIPE_SZ), kBulkBytes);
    }
    TextLineFile file;
    const std::string name = "/proc/self/fd/" + std::to_string(ends[c.reading ? 0 : 1]);
    if (c.reading) {
      open_read(file, name.c_str());
    } else {
      create_write(file, name.c_str());
    }
    EXPECT_EQ(fcntl(ends[0], F_GETPIPE_SZ), c.after);
    close(file);
    close_both(ends);
    EXPECT_EQ(pending_error, 0);
  }
}
#endif

// A pipe is written in bulk, like a regular file: whole blocks before a stop or a read that
// may wait, the rest at the close.
TEST_F(TextLineFileTest, WritesToAPipeGoOutInBulk) {
  for (const PipeWriteCase& c : kPipeWriteCases) {
    SCOPED_TRACE(testing::Message() << c.lines.size() << " lines");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    TextLineFile file;
    create_write(file, ("/proc/self/fd/" + std::to_string(ends[1])).c_str());
    for (const int length : c.lines) write_line(file, lineio::line_of(repeat('a', length)));
    EXPECT_EQ(pending_in_pipe(ends[0]), 0);
    write_whole_blocks();
    EXPECT_EQ(pending_in_pipe(ends[0]), c.whole_blocks);
    close(file);
    EXPECT_EQ(pending_in_pipe(ends[0]), c.closed);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(pending_error, 0);
  }
}

// A regular file is written in bulk; before a stop, and before a read that may wait, it gets
// the whole blocks that 128-byte requests would have given it, and keeps the rest.
TEST_F(TextLineFileTest, ABulkFileGetsItsWholeBlocksBeforeAStopOrAWait) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "x\r\n", 3), 3);
  ::close(ends[1]);
  TextLineFile input;
  open_read(input, ("/proc/self/fd/" + std::to_string(ends[0])).c_str());
  TextLineFile file;
  create_write(file, path("out").c_str());
  std::string written;
  const auto write_lines = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const std::string text = repeat(static_cast<char>('a' + written.size() % 26), 140);
      write_line(file, lineio::line_of(text));
      written += text + "\r\n";
    }
  };
  write_lines(7);
  EXPECT_EQ(read_file(path("out")), "");
  write_whole_blocks();
  EXPECT_EQ(read_file(path("out")), written.substr(0, 896));
  write_lines(3);
  EXPECT_FALSE(at_end(input));  // reads from the pipe
  EXPECT_EQ(read_file(path("out")), written.substr(0, 1408));
  close(file);
  EXPECT_EQ(read_file(path("out")), written);
  close(input);
  ::close(ends[0]);
  EXPECT_EQ(pending_error, 0);
}
#endif  // !defined(_WIN32)

TEST_F(TextLineFileTest, FailuresSetThePendingErrorNumber) {
  write_file(path("plain"), "x");
  struct Case {
    const char* name;
    bool for_reading;
    std::string file;
    int expected;
  };
  const Case cases[] = {
      {"missing file", true, path("missing"), 2},
      {"folder in place of a file", true, folder_, 5},
      {"folder to create", false, folder_, 5},
      {"file in place of a folder", true, path("plain") + "/x", 3},
      {"create below a file", false, path("plain") + "/x", 3},
      {"name too long", true, repeat('n', 5000), 3},
  };
  for (const Case& c : cases) {
    pending_error = 0;
    TextLineFile file;
    if (c.for_reading) {
      open_read(file, c.file.c_str());
    } else {
      create_write(file, c.file.c_str());
    }
    EXPECT_EQ(pending_error, c.expected) << c.name;
    EXPECT_EQ(file.mode, FileMode::closed) << c.name;
  }
}

TEST_F(TextLineFileTest, MisuseOfAFile) {
  TextLineFile file;
  close(file);
  EXPECT_EQ(pending_error, kErrorNotOpen);
  pending_error = 0;
  EXPECT_TRUE(at_end(file));
  EXPECT_EQ(pending_error, kErrorNotOpenForReading);
  pending_error = 0;
  create_write(file, path("out").c_str());
  lineio::BoundedLine line;
  read_line(file, line);
  EXPECT_EQ(pending_error, kErrorNotOpenForReading);
  pending_error = 0;
  TextLineFile unopened;
  write_line(unopened, lineio::line_of("x"));
  EXPECT_EQ(pending_error, kErrorNotOpenForWriting);
  pending_error = 0;
  close(file);
  EXPECT_EQ(pending_error, 0);
}

// The layer hands over the blocks of every file being written before a stop, so it must know
// them all: one more than it can keep is refused before it is made.
TEST_F(TextLineFileTest, OneWriterTooManyIsRefused) {
  std::vector<TextLineFile> files(kMaxWriters + 1);
  for (int i = 0; i < kMaxWriters; ++i) {
    create_write(files[static_cast<std::size_t>(i)],
                 path(("out" + std::to_string(i)).c_str()).c_str());
    ASSERT_EQ(pending_error, 0);
  }
  create_write(files.back(), path("one more").c_str());
  EXPECT_EQ(pending_error, kErrorTooManyFiles);
  EXPECT_EQ(read_file(path("one more")), "<missing>");
  pending_error = 0;
  close(files.front());
  create_write(files.back(), path("one more").c_str());
  EXPECT_EQ(pending_error, 0);
  for (std::size_t i = 1; i < files.size(); ++i) close(files[i]);
  EXPECT_EQ(pending_error, 0);
}

TEST_F(TextLineFileTest, NothingHappensWhileAnErrorIsPending) {
  write_file(path("in"), "abc\r\n");
  TextLineFile in;
  TextLineFile out;
  open_read(in, path("in").c_str());
  create_write(out, path("out").c_str());
  pending_error = 5;
  EXPECT_TRUE(at_end(in));
  lineio::BoundedLine line = lineio::line_of("kept");
  read_line(in, line);
  EXPECT_EQ(bytes_of(line), "kept");
  write_line(out, line);
  EXPECT_EQ(pending_error, 5);
  pending_error = 0;
  read_line(in, line);
  EXPECT_EQ(bytes_of(line), "abc");
  close(out);
  EXPECT_EQ(read_file(path("out")), "");
}

#if !defined(_WIN32)
TEST_F(TextLineFileTest, AFullDeviceFailsTheBlockWith101) {
  TextLineFile file;
  create_write(file, "/dev/full");
  ASSERT_EQ(pending_error, 0);
  write_line(file, lineio::line_of(repeat('a', 100)));
  EXPECT_EQ(pending_error, 0);
  write_line(file, lineio::line_of(repeat('a', 100)));
  EXPECT_EQ(pending_error, kErrorDiskFull);
  pending_error = 0;
  close(file);
  EXPECT_EQ(pending_error, kErrorDiskFull);
}
#endif  // !defined(_WIN32)

}  // namespace
}  // namespace packtext::files
