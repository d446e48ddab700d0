// Text line files over pipes on Windows: a pipe is read and written in bulk, as a disk file
// is, a read taking what the pipe holds, and a file written in bulk gets its whole blocks
// before a read from a pipe, which may wait. The pipes are named pipes, which the line files open
// by name at their client end while the test holds the server end; a pipe shows the requests
// themselves, in what the reader left in it and what the writer put in.

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/pipe_test_cases.h"
#include "programs/text_line_file.h"
#include "tests/test_support.h"

namespace packtext::programs {
namespace {

using testing_support::read_file;
using testing_support::repeat;

struct NamedPipe {
  std::string name;
  HANDLE server = INVALID_HANDLE_VALUE;
};

// to_client: the server end sends, and the line file reads; otherwise it receives.
NamedPipe make_pipe(bool to_client) {
  static int made = 0;
  NamedPipe pipe;
  pipe.name = R"(\\.\pipe\packtest.)" + std::to_string(GetCurrentProcessId()) + "." +
              std::to_string(made++);
  const std::wstring name(pipe.name.begin(), pipe.name.end());
  pipe.server = CreateNamedPipeW(
      name.c_str(), to_client ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  EXPECT_NE(pipe.server, INVALID_HANDLE_VALUE) << "CreateNamedPipeW: error " << GetLastError();
  return pipe;
}

// Once the line file has opened the client end.
void expect_connected(const NamedPipe& pipe) {
  EXPECT_TRUE(ConnectNamedPipe(pipe.server, nullptr) != 0 ||
              GetLastError() == ERROR_PIPE_CONNECTED);
}

void send(const NamedPipe& pipe, const std::string& bytes) {
  DWORD written = 0;
  EXPECT_NE(
      WriteFile(pipe.server, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr), 0);
  EXPECT_EQ(written, bytes.size());
}

// The bytes waiting to be read at this end of a pipe.
int pending_in_pipe(HANDLE end) {
  DWORD available = 0;
  if (PeekNamedPipe(end, nullptr, 0, nullptr, &available, nullptr) == 0) return -1;
  return static_cast<int>(available);
}

class TextLineFileWin32Test : public ::testing::Test {
 protected:
  void SetUp() override { pending_error = 0; }
  void TearDown() override { pending_error = 0; }
  testing_support::ScratchFolder folder_;
};

// The other end sends all of a case before the first read, which takes it all.
TEST_F(TextLineFileWin32Test, AReadTakesWhatThePipeHolds) {
  for (const PipeReadCase& c : kPipeReadCases) {
    SCOPED_TRACE(c.sent.substr(0, 20));
    const NamedPipe pipe = make_pipe(true);
    TextLineFile file;
    open_read(file, pipe.name.c_str());
    ASSERT_EQ(pending_error, 0);
    EXPECT_TRUE(file.host.pipe);
    expect_connected(pipe);
    send(pipe, c.sent);
    const auto client =
        reinterpret_cast<HANDLE>(file.host.handle);  // NOLINT(performance-no-int-to-ptr)
    EXPECT_TRUE(refill(file));
    EXPECT_EQ(pending_in_pipe(client), 0);
    CloseHandle(pipe.server);  // the end of the pipe, once its bytes are read
    EXPECT_EQ(lines_to_the_end(file, c.capacity), c.lines);
    close(file);
    EXPECT_EQ(pending_error, 0);
  }
}

TEST_F(TextLineFileWin32Test, WritesToAPipeGoOutInBulk) {
  for (const PipeWriteCase& c : kPipeWriteCases) {
    SCOPED_TRACE(testing::Message() << c.lines.size() << " lines");
    const NamedPipe pipe = make_pipe(false);
    TextLineFile file;
    create_write(file, pipe.name.c_str());
    ASSERT_EQ(pending_error, 0);
    EXPECT_TRUE(file.host.pipe);
    expect_connected(pipe);
    for (const int length : c.lines) write_line(file, repeat('a', length));
    EXPECT_EQ(pending_in_pipe(pipe.server), 0);
    write_whole_blocks();
    EXPECT_EQ(pending_in_pipe(pipe.server), c.whole_blocks);
    close(file);
    EXPECT_EQ(pending_in_pipe(pipe.server), c.closed);
    CloseHandle(pipe.server);
    EXPECT_EQ(pending_error, 0);
  }
}

// A disk file is written in bulk; before a read from a pipe, it gets the whole blocks that
// 128-byte requests would have given it, and keeps the rest.
TEST_F(TextLineFileWin32Test, ABulkFileGetsItsWholeBlocksBeforeAWait) {
  const NamedPipe pipe = make_pipe(true);
  TextLineFile input;
  open_read(input, pipe.name.c_str());
  expect_connected(pipe);
  send(pipe, "x\r\n");
  TextLineFile file;
  create_write(file, (folder_ / "out").c_str());
  EXPECT_TRUE(file.host.regular);
  std::string written;
  for (int i = 0; i < 10; ++i) {
    const std::string text = repeat(static_cast<char>('a' + i), 140);
    write_line(file, text);
    written += text + "\r\n";
  }
  EXPECT_EQ(read_file(folder_ / "out"), "");
  EXPECT_TRUE(refill(input));  // reads from the pipe
  EXPECT_EQ(read_file(folder_ / "out"), written.substr(0, 1408));
  close(file);
  EXPECT_EQ(read_file(folder_ / "out"), written);
  close(input);
  CloseHandle(pipe.server);
  EXPECT_EQ(pending_error, 0);
}

}  // namespace
}  // namespace packtext::programs
