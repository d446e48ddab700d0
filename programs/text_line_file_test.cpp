#include "programs/text_line_file.h"

// Pipes are made and opened by name (/proc/self/fd) on POSIX hosts only; Windows has its own
// test of the requests on pipes (win32/text_line_file_win32_test.cpp).
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <cstdlib>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/pipe_test_cases.h"
#include "tests/test_support.h"

namespace packtext::programs {
namespace {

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

  std::string folder_;
};

// A regular file is read a request at a time, each as much as the buffer holds.
TEST_F(TextLineFileTest, RefillReadsARequest) {
  const std::string bytes = repeat('a', kBulkBytes) + "bc";
  write_file(path("in"), bytes);
  TextLineFile file;
  open_read(file, path("in").c_str());
  ASSERT_TRUE(refill(file));
  EXPECT_EQ(file.end, kBulkBytes);
  ASSERT_TRUE(refill(file));
  EXPECT_EQ(std::string(file.buffer.begin(), file.buffer.begin() + file.end), "bc");
  EXPECT_FALSE(refill(file));
  EXPECT_EQ(file.end, 0);
  close(file);
  EXPECT_EQ(pending_error, 0);
}

// The lines of a file, through the stream machine as the programs read them.
TEST_F(TextLineFileTest, LinesOfAFile) {
  for (const PipeReadCase& c : kPipeReadCases) {
    SCOPED_TRACE(hex(c.sent));
    write_file(path("in"), c.sent);
    TextLineFile file;
    open_read(file, path("in").c_str());
    EXPECT_EQ(lines_to_the_end(file, c.capacity), c.lines);
    close(file);
    EXPECT_EQ(pending_error, 0);
  }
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
    EXPECT_TRUE(refill(file));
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
  EXPECT_TRUE(refill(file));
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
    for (const int length : c.lines) write_line(file, repeat('a', length));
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
      write_line(file, text);
      written += text + "\r\n";
    }
  };
  write_lines(7);
  EXPECT_EQ(read_file(path("out")), "");
  write_whole_blocks();
  EXPECT_EQ(read_file(path("out")), written.substr(0, 896));
  write_lines(3);
  EXPECT_TRUE(refill(input));  // reads from the pipe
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
  EXPECT_FALSE(refill(file));
  EXPECT_EQ(pending_error, kErrorNotOpenForReading);
  pending_error = 0;
  create_write(file, path("out").c_str());
  EXPECT_FALSE(refill(file));
  EXPECT_EQ(pending_error, kErrorNotOpenForReading);
  pending_error = 0;
  TextLineFile unopened;
  hand_over_request(unopened);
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
  out.position = 4;
  pending_error = 5;
  EXPECT_FALSE(refill(in));
  hand_over_request(out);
  EXPECT_EQ(out.position, 4);
  EXPECT_EQ(pending_error, 5);
  pending_error = 0;
  ASSERT_TRUE(refill(in));
  EXPECT_EQ(std::string(in.buffer.begin(), in.buffer.begin() + in.end), "abc\r\n");
  out.position = 0;
  close(out);
  EXPECT_EQ(read_file(path("out")), "");
}

#if !defined(_WIN32)
TEST_F(TextLineFileTest, AFullDeviceFailsTheBlockWith101) {
  TextLineFile file;
  create_write(file, "/dev/full");
  ASSERT_EQ(pending_error, 0);
  write_line(file, repeat('a', 100));
  EXPECT_EQ(pending_error, 0);
  write_line(file, repeat('a', 100));
  EXPECT_EQ(pending_error, kErrorDiskFull);
  pending_error = 0;
  close(file);
  EXPECT_EQ(pending_error, kErrorDiskFull);
}
#endif  // !defined(_WIN32)

}  // namespace
}  // namespace packtext::programs
