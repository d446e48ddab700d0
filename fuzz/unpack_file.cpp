// Fuzz target unpack_file: the input is a packed file "w.w", taken through the line files and
// the stream machine as the unpack program takes it, once from a regular file and once from a
// pipe (both read in bulk, the whole blocks of the output handed over before each read from the
// pipe). No file operation may fail, and the restored file must be what the DOS text
// convention makes of the input, line by line restored step by step.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "lib/stream_codecs.h"
#include "lib/text_stream.h"
#include "lineio/bounded_line.h"
#include "programs/program_main.h"
#include "programs/text_line_file.h"
#include "unpack/unpack_line.h"

namespace packtext {
namespace {

using fuzz_support::expect;

// Large (a buffer of kBulkBytes each), hence not on the stack.
programs::TextLineFile packed;
programs::TextLineFile restored;
lib::TextStream stream;
programs::HeldLine held;

// What unpack must write for the input: the text ends at the first Ctrl-Z; each CR ends a
// line, and an LF right after it belongs to the line end; a last line without a line end is
// still a line; each line is cut at 160 bytes, restored, and written with CR LF.
std::string expected_output(std::string_view input) {
  const std::string_view text = input.substr(0, input.find(static_cast<char>(lineio::kControlZ)));
  std::string output;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(static_cast<char>(lineio::kCarriageReturn), start);
    if (end == std::string_view::npos) end = text.size();
    lineio::BoundedLine restored_line =
        lineio::line_of(text.substr(start, end - start), unpack::kLineCapacity);
    unpack::unpack_line_reference(restored_line);
    output += lineio::view(restored_line);
    output += "\r\n";
    start = end + 1;
    if (start < text.size() && text[start] == static_cast<char>(lineio::kLineFeed)) ++start;
  }
  return output;
}

std::string path_of(int handle) {
  return "/proc/self/fd/" + std::to_string(handle);
}

int memory_file(const char* name) {
  const int handle = memfd_create(name, MFD_CLOEXEC);
  expect(handle >= 0, "memfd_create");
  return handle;
}

void write_all(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(handle, bytes.data(), bytes.size());
    expect(count > 0, "write to a scratch file");
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::string contents(int handle) {
  std::string bytes;
  char block[4096];
  for (off_t offset = 0;;) {
    const ssize_t count = pread(handle, block, sizeof block, offset);
    expect(count >= 0, "read back the restored file");
    if (count == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(count));
    offset += count;
  }
}

void expect_no_error(const char* operation) {
  expect(programs::pending_error == 0, operation);
}

// The unpack program's loop over its files, where nothing may fail: a failure would stop the
// target with its report.
void unpack_file(const std::string& input, const std::string& output) {
  programs::pending_error = 0;
  programs::open_read(packed, input.c_str());
  expect_no_error("open_read");
  programs::create_write(restored, output.c_str());
  expect_no_error("create_write");
  lib::start_stream(stream, lib::kUnpackCodec,
                    {nullptr, 0, held.data(), programs::kHeldLineSize, nullptr});
  programs::stream_files(packed, restored, stream);
  programs::close(restored);
  expect_no_error("close of the output");
  programs::close(packed);
  expect_no_error("close of the input");
}

}  // namespace
}  // namespace packtext

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packtext;
  static const int regular_input = memory_file("w.w");
  static const int output = memory_file("e.e");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string expected = expected_output(input);

  expect(ftruncate(regular_input, 0) == 0, "ftruncate");
  expect(lseek(regular_input, 0, SEEK_SET) == 0, "lseek");
  write_all(regular_input, input);
  unpack_file(path_of(regular_input), path_of(output));
  fuzz_support::expect_equal(contents(output), expected, input, "restored from a regular file");

  // The whole input waits in the pipe, which then needs no writer.
  int ends[2] = {-1, -1};
  expect(pipe2(ends, O_CLOEXEC) == 0, "pipe2");
  if (static_cast<long>(size) <= fcntl(ends[1], F_GETPIPE_SZ)) {
    write_all(ends[1], input);
    close(ends[1]);
    unpack_file(path_of(ends[0]), path_of(output));
    fuzz_support::expect_equal(contents(output), expected, input, "restored from a pipe");
  } else {
    close(ends[1]);
  }
  close(ends[0]);
  return 0;
}
