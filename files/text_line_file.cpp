#include "files/text_line_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace packtext::files {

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

// Loads the buffer anew; false at the end of the file and after a failed read, which both
// leave it empty.
bool refill(TextLineFile& file) {
  file.position = 0;
  file.end = 0;
  file.text_end = 0;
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
  const void* control_z =
      std::memchr(file.buffer.data(), lineio::kControlZ, static_cast<std::size_t>(got));
  file.text_end =
      control_z != nullptr
          ? static_cast<int>(static_cast<const std::uint8_t*>(control_z) - file.buffer.data())
          : got;
  return got > 0;
}

// Makes the next byte available if the file has one.
inline bool fill(TextLineFile& file) {
  return file.position < file.end || refill(file);
}

// The next byte is a Ctrl-Z, which is never consumed.
bool at_control_z(const TextLineFile& file) {
  return file.position == file.text_end && file.text_end < file.end;
}

// The buffer counts as empty after the request, whether it succeeded or not.
void hand_over(TextLineFile& file, int n) {
  file.position = 0;
  fail(host_write(file.host, file.buffer.data(), n), FileOperation::write, file);
}

void put_bytes(TextLineFile& file, const std::uint8_t* bytes, int n) {
  while (n > 0) {
    const int taken = std::min(n, file.request - file.position);
    std::memcpy(&file.buffer[static_cast<std::size_t>(file.position)], bytes,
                static_cast<std::size_t>(taken));
    file.position += taken;
    bytes += taken;
    n -= taken;
    if (file.position == file.request) hand_over(file, file.request);
  }
}

bool reading(const TextLineFile& file) {
  if (file.mode == FileMode::reading) return true;
  fail(kErrorNotOpenForReading, FileOperation::read, file);
  return false;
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
  file.text_end = 0;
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

bool at_end(TextLineFile& file) {
  if (pending_error != 0 || !reading(file)) return true;
  return !fill(file) || at_control_z(file);
}

bool read_line(TextLineFile& file, lineio::BoundedLine& line) {
  if (pending_error != 0 || !reading(file)) return false;
  int length = 0;
  int next = 0;
  const std::uint8_t* text = &file.buffer[static_cast<std::size_t>(file.position)];
  if (lineio::split_line(text, file.text_end - file.position, line.capacity, length, next)) {
    std::memcpy(line.bytes.data(), text, static_cast<std::size_t>(length));
    line.length = static_cast<std::uint8_t>(length);
    file.position += next;
    file.last_end = next == length + 2 ? LineEnd::cr_lf : LineEnd::cr;
    return false;
  }
  // Take bytes up to a CR or a Ctrl-Z, the end of the file, or the capacity, whichever comes
  // first; once the capacity is reached, the next byte is not looked at.
  int stored = 0;
  while (stored < line.capacity && fill(file)) {
    const std::uint8_t* from = &file.buffer[static_cast<std::size_t>(file.position)];
    const int limit = std::min(file.text_end - file.position, line.capacity - stored);
    const void* cr = std::memchr(from, lineio::kCarriageReturn, static_cast<std::size_t>(limit));
    const int taken =
        cr != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(cr) - from) : limit;
    std::memcpy(&line.bytes[static_cast<std::size_t>(stored)], from,
                static_cast<std::size_t>(taken));
    stored += taken;
    file.position += taken;
    if (cr != nullptr || at_control_z(file)) break;
  }
  line.length = static_cast<std::uint8_t>(stored);
  if (pending_error != 0) return false;

  // Skip the rest of the line and its end; a Ctrl-Z stays unread.
  bool cut = false;
  file.last_end = LineEnd::none;
  while (fill(file) && !at_control_z(file)) {
    const std::uint8_t* from = &file.buffer[static_cast<std::size_t>(file.position)];
    const void* cr = std::memchr(from, lineio::kCarriageReturn,
                                 static_cast<std::size_t>(file.text_end - file.position));
    if (cr == nullptr) {
      file.position = file.text_end;
      cut = true;
      continue;
    }
    const int skipped = static_cast<int>(static_cast<const std::uint8_t*>(cr) - from);
    cut = cut || skipped > 0;
    file.position += skipped + 1;
    // The LF may come with the next load.
    file.last_end = LineEnd::cr;
    if (fill(file) && file.buffer[static_cast<std::size_t>(file.position)] == lineio::kLineFeed) {
      ++file.position;
      file.last_end = LineEnd::cr_lf;
    }
    return cut;
  }
  return cut;
}

void write_line(TextLineFile& file, const lineio::BoundedLine& line) {
  if (pending_error != 0) return;
  if (file.mode != FileMode::writing) {
    fail(kErrorNotOpenForWriting, FileOperation::write, file);
    return;
  }
  if (file.position + line.length + 2 < file.request) {
    // The whole line and its end fit without a request.
    std::uint8_t* to = &file.buffer[static_cast<std::size_t>(file.position)];
    std::memcpy(to, line.bytes.data(), line.length);
    to[line.length] = lineio::kCarriageReturn;
    to[line.length + 1] = lineio::kLineFeed;
    file.position += line.length + 2;
    return;
  }
  put_bytes(file, line.bytes.data(), line.length);
  if (pending_error != 0) return;
  static constexpr std::uint8_t kLineEnd[] = {lineio::kCarriageReturn, lineio::kLineFeed};
  put_bytes(file, kLineEnd, 2);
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

bool ended_by_control_z(const TextLineFile& file) {
  return file.mode == FileMode::reading && at_control_z(file);
}

std::int64_t count_bytes_after_control_z(TextLineFile& file) {
  if (!ended_by_control_z(file)) return 0;
  std::int64_t count = file.end - file.position - 1;
  if (!file.host.regular && !file.host.pipe) return -1;
  for (;;) {
    int got = 0;
    if (host_read(file.host, file.buffer.data(), file.request, got) != 0) return -1;
    if (got == 0) return count;
    count += got;
  }
}

bool take_text(const TextLineFile& file, BufferedText& text) {
  if (pending_error != 0 || file.mode != FileMode::reading) return false;
  text = {&file.buffer[static_cast<std::size_t>(file.position)], file.text_end - file.position};
  return text.size > 0;
}

bool take_room(TextLineFile& file, BufferRoom& room) {
  if (pending_error != 0 || file.mode != FileMode::writing) return false;
  // A full buffer is a request.
  room = {&file.buffer[static_cast<std::size_t>(file.position)], file.request - 1 - file.position};
  return room.size > 0;
}

void text_taken(TextLineFile& file, int count) {
  file.position += count;
  if (count > 0) file.last_end = LineEnd::cr_lf;
}

void room_written(TextLineFile& file, int count) {
  file.position += count;
}

void write_whole_blocks() {
  const int kept = pending_error;
  for (TextLineFile* file : writers) {
    if (file != nullptr) hand_over_whole_blocks(*file);
  }
  pending_error = kept;
}

}  // namespace packtext::files
