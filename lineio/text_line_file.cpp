#include "lineio/text_line_file.h"

namespace lineio {

int pending_error = 0;

namespace {

void fail(int number) {
  if (number != 0) pending_error = number;
}

// Makes the next byte available if the file has one; false at the end of the file and after
// a failed read, which both leave the buffer empty.
bool fill(TextLineFile& file) {
  if (file.position < file.end) return true;
  int got = 0;
  fail(host_read(file.host, file.buffer.data(), kFileBufferBytes, got));
  file.position = 0;
  file.end = got;
  return got > 0;
}

void put_byte(TextLineFile& file, std::uint8_t b) {
  file.buffer[file.position++] = b;
  if (file.position == kFileBufferBytes) {
    // The buffer counts as empty after the request, whether it succeeded or not.
    file.position = 0;
    fail(host_write(file.host, file.buffer.data(), kFileBufferBytes));
  }
}

bool reading(const TextLineFile& file) {
  if (file.mode == FileMode::reading) return true;
  fail(kErrorNotOpenForReading);
  return false;
}

void open_file(TextLineFile& file, const char* name, FileMode mode) {
  const int error = mode == FileMode::reading ? host_open_read(name, file.host)
                                              : host_create_write(name, file.host);
  fail(error);
  if (error != 0) return;
  file.mode = mode;
  file.position = 0;
  file.end = 0;
}

}  // namespace

void open_read(TextLineFile& file, const char* name) {
  open_file(file, name, FileMode::reading);
}

void create_write(TextLineFile& file, const char* name) {
  open_file(file, name, FileMode::writing);
}

bool at_end(TextLineFile& file) {
  if (pending_error != 0 || !reading(file)) return true;
  return !fill(file) || file.buffer[file.position] == kControlZ;
}

void read_line(TextLineFile& file, BoundedLine& line) {
  if (pending_error != 0 || !reading(file)) return;
  int stored = 0;
  while (stored < line.capacity && fill(file)) {
    const std::uint8_t b = file.buffer[file.position];
    if (b == kCarriageReturn || b == kControlZ) break;
    line.bytes[stored++] = b;
    ++file.position;
  }
  line.length = static_cast<std::uint8_t>(stored);
  if (pending_error != 0) return;

  // Skip the rest of the line and its end; a Ctrl-Z stays unread.
  while (fill(file)) {
    const std::uint8_t b = file.buffer[file.position];
    if (b == kControlZ) return;
    ++file.position;
    if (b == kCarriageReturn) {
      if (fill(file) && file.buffer[file.position] == kLineFeed) ++file.position;
      return;
    }
  }
}

void write_line(TextLineFile& file, const BoundedLine& line) {
  if (pending_error != 0) return;
  if (file.mode != FileMode::writing) {
    fail(kErrorNotOpenForWriting);
    return;
  }
  for (int i = 0; i < line.length; ++i) put_byte(file, line.bytes[i]);
  if (pending_error != 0) return;
  put_byte(file, kCarriageReturn);
  put_byte(file, kLineFeed);
}

void close(TextLineFile& file) {
  if (file.mode == FileMode::closed) {
    fail(kErrorNotOpen);
    return;
  }
  if (file.mode == FileMode::writing && file.position > 0) {
    fail(host_write(file.host, file.buffer.data(), file.position));
    file.position = 0;
  }
  fail(host_close(file.host));
  file.mode = FileMode::closed;
}

}  // namespace lineio
