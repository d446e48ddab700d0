/*
 * Builds and edits length-counted lines, dropping from the end whatever passes the capacity. That
 * cut is made in append: delete_at and insert_at take pieces with copy, append them in order to a
 * fresh result of the line's own capacity, then replace the line. Positions count from 1, so
 * indexing subtracts 1.
 */
#include "lineio/bounded_line.h"

#include <algorithm>
#include <cstring>

namespace packtext::lineio {

namespace {

// Appends as much of bytes[0, n) as fits within the line's capacity.
void append(BoundedLine& line, const std::uint8_t* bytes, int n) {
  // Relies on length never passing capacity, or space would be negative. With capacity 5 and
  // length 4, three bytes give taken 1 and length 5.
  const int space = line.capacity - line.length;
  const int taken = std::min(n, space);
  std::copy_n(bytes, taken, line.bytes.begin() + line.length);
  line.length = static_cast<std::uint8_t>(line.length + taken);
}

}  // namespace

BoundedLine line_of(std::string_view text, int capacity) {
  BoundedLine line{.capacity = static_cast<std::uint8_t>(capacity)};
  // The size is held to 255 before the cast, so a huge text cannot narrow to a wrong int.
  append(line, reinterpret_cast<const std::uint8_t*>(text.data()),
         static_cast<int>(std::min<std::size_t>(text.size(), kMaxLineCapacity)));
  return line;
}

Position find(const BoundedLine& needle, const BoundedLine& line) {
  const int n = needle.length;
  if (n == 0 || n > line.length) return 0;
  for (int start = 1; start <= line.length - n + 1; ++start) {
    if (std::equal(needle.bytes.begin(), needle.bytes.begin() + n,
                   line.bytes.begin() + (start - 1))) {
      return static_cast<Position>(start);
    }
  }
  return 0;
}

void delete_at(BoundedLine& line, Position pos, Position count) {
  if (count <= 0 || pos <= 0 || pos > kMaxLineCapacity) return;
  // With pos at most 255 as well, pos + count stays within 510, which a Position holds.
  count = std::min<Position>(count, kMaxLineCapacity);
  const BoundedLine head = copy(line, 1, static_cast<Position>(pos - 1));
  const BoundedLine tail = copy(line, static_cast<Position>(pos + count), kMaxLineCapacity);
  BoundedLine result{.capacity = line.capacity};
  append(result, head.bytes.data(), head.length);
  append(result, tail.bytes.data(), tail.length);
  line = result;
}

void insert_at(const BoundedLine& text, BoundedLine& line, Position pos) {
  pos = std::max<Position>(pos, 1);
  const BoundedLine head = copy(line, 1, static_cast<Position>(pos - 1));
  const BoundedLine tail = copy(line, pos, kMaxLineCapacity);
  // The tail is appended last and so is cut first: "XY" put at 3 in "abcd" of capacity 5 gives
  // "abXYc". As line changes only at the end, text may be line itself.
  BoundedLine result{.capacity = line.capacity};
  append(result, head.bytes.data(), head.length);
  append(result, text.bytes.data(), text.length);
  append(result, tail.bytes.data(), tail.length);
  line = result;
}

BoundedLine copy(const BoundedLine& line, Position pos, Position count) {
  BoundedLine result;
  pos = std::max<Position>(pos, 1);
  if (pos > line.length) return result;
  count = std::max<Position>(count, 0);
  append(result, line.bytes.data() + (pos - 1), std::min<int>(count, line.length - pos + 1));
  return result;
}

BoundedLine from_byte(std::uint8_t b) {
  BoundedLine result;
  result.bytes[0] = b;
  result.length = 1;
  return result;
}

BoundedLine concat(const BoundedLine& a, const BoundedLine& b) {
  BoundedLine result;
  append(result, a.bytes.data(), a.length);
  append(result, b.bytes.data(), b.length);
  return result;
}

void assign(BoundedLine& dest, const BoundedLine& src) {
  const BoundedLine source = src;  // dest may be src
  dest.length = 0;
  append(dest, source.bytes.data(), source.length);
}

int apply_to_bytes(bool (*operation)(BoundedLine&), int capacity, const std::uint8_t* bytes,
                   int length, std::uint8_t* out, bool& cut) {
  BoundedLine line{.capacity = static_cast<std::uint8_t>(capacity)};
  // The caller keeps length within the capacity, and out needs room for a full capacity, since the
  // operation may lengthen the line.
  std::memcpy(line.bytes.data(), bytes, static_cast<std::size_t>(length));
  line.length = static_cast<std::uint8_t>(length);
  cut = operation(line);
  std::memcpy(out, line.bytes.data(), line.length);
  return line.length;
}

}  // namespace packtext::lineio
