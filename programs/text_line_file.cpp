#include "programs/text_line_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace packtext::programs {

int pending_error = 0;
FileFailure pending_failure;

namespace {

// The files being written, for write_whole_blocks.
std::array<TextLineFile*, kMaxWriters> writers{};

void fail(int number, FileOperation operation, const TextLineFile& file,
          Refusal refusal = Refusal::none) {
  if (number == 0) return;
  pending_error = number;
  pending_failure = {operation, file.name, refusal};
}

// Hands over the whole blocks buffered for a file being written in bulk; the rest stays.
void hand_over_whole_blocks(TextLineFile& file) {
  const int whole = file.position / kBlockBytes * kBlockBytes;
  if (whole == 0) return;
  const int rest = file.position - whole;
  fail(host_write(file.host, file.buffer.data(), whole), FileOperation::write, file);
  std::memmove(file.buffer.data(), file.buffer.data() + whole, static_cast<std::size_t>(rest));
  file.position = rest;
}

// The buffer counts as empty after the request, whether it succeeded or not.
void hand_over(TextLineFile& file, int n) {
  file.position = 0;
  fail(host_write(file.host, file.buffer.data(), n), FileOperation::write, file);
}

void open_file(TextLineFile& file, const char* name, FileMode mode, const TextLineFile* input) {
  file.name = name;
  const FileOperation operation =
      mode == FileMode::reading ? FileOperation::open_read : FileOperation::create_write;
  const auto free_writer = std::find(writers.begin(), writers.end(), nullptr);
  if (mode == FileMode::writing && free_writer == writers.end()) {
    fail(kErrorTooManyFiles, operation, file);
    return;
  }
  Refusal refusal = Refusal::none;
  const int error =
      mode == FileMode::reading
          ? host_open_read(name, file.host)
          : host_create_write(name, input != nullptr ? &input->host : nullptr, file.host, refusal);
  fail(error, operation, file, refusal);
  if (error != 0) return;
  file.mode = mode;
  // A read from a pipe returns what is there, so a large request waits no longer than a small
  // one; a terminal or device keeps the requests of the text convention.
  file.request = file.host.regular || file.host.pipe ? kBulkBytes : kBlockBytes;
  // A pipe that holds a whole request lets both sides move one in a single call.
  if (file.host.pipe) host_widen_pipe(file.host, kBulkBytes);
  file.position = 0;
  file.end = 0;
  if (mode == FileMode::writing) *free_writer = &file;
}

}  // namespace

void open_read(TextLineFile& file, const char* name) {
  open_file(file, name, FileMode::reading, nullptr);
}

void create_write(TextLineFile& file, const char* name) {
  open_file(file, name, FileMode::writing, nullptr);
}

void create_write(TextLineFile& file, const char* name, const TextLineFile& input) {
  open_file(file, name, FileMode::writing, input.mode == FileMode::reading ? &input : nullptr);
}

bool refill(TextLineFile& file) {
  file.position = 0;
  file.end = 0;
  if (pending_error != 0) return false;
  if (file.mode != FileMode::reading) {
    fail(kErrorNotOpenForReading, FileOperation::read, file);
    return false;
  }
  // A read from a pipe or a terminal may wait, and the program may be interrupted there:
  // by then, what is written in bulk must be out as far as 128-byte requests would have it.
  if (!file.host.regular) {
    for (TextLineFile* writer : writers) {
      if (writer != nullptr) hand_over_whole_blocks(*writer);
    }
    if (pending_error != 0) return false;
  }
  int got = 0;
  fail(host_read(file.host, file.buffer.data(), file.request, got), FileOperation::read, file);
  file.end = got;
  return got > 0;
}

void hand_over_request(TextLineFile& file) {
  if (pending_error != 0) return;
  if (file.mode != FileMode::writing) {
    fail(kErrorNotOpenForWriting, FileOperation::write, file);
    return;
  }
  if (file.position > 0) hand_over(file, file.position);
}

void close(TextLineFile& file) {
  if (file.mode == FileMode::closed) {
    fail(kErrorNotOpen, FileOperation::close, file);
    return;
  }
  if (file.mode == FileMode::writing) {
    std::replace(writers.begin(), writers.end(), &file, static_cast<TextLineFile*>(nullptr));
    if (file.position > 0) hand_over(file, file.position);
  }
  fail(host_close(file.host), FileOperation::close, file);
  file.mode = FileMode::closed;
}

std::int64_t count_rest(TextLineFile& file) {
  if (file.mode != FileMode::reading || (!file.host.regular && !file.host.pipe)) return -1;
  std::int64_t count = 0;
  for (;;) {
    int got = 0;
    if (host_read(file.host, file.buffer.data(), file.request, got) != 0) return -1;
    if (got == 0) return count;
    count += got;
  }
}

void write_whole_blocks() {
  const int kept = pending_error;
  for (TextLineFile* file : writers) {
    if (file != nullptr) hand_over_whole_blocks(*file);
  }
  pending_error = kept;
}

}  // namespace packtext::programs
