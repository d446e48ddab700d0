// Bounded lines: length-counted byte strings of a fixed capacity from 1 to 255.
//
// Positions count from 1. Any byte value is data; there is no terminator. Whatever would pass
// a line's capacity is cut from the end without a report: the cut is part of the design, and
// the exact edges of every operation below decide the bytes the programs write. Positions and
// counts are signed 16-bit values; out-of-range values are handled as each operation says.

#ifndef LINEIO_BOUNDED_LINE_H_
#define LINEIO_BOUNDED_LINE_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace packtext::lineio {

inline constexpr int kMaxLineCapacity = 255;

using Position = std::int16_t;

struct BoundedLine {
  std::uint8_t capacity = kMaxLineCapacity;  // fixed where the line is declared
  std::uint8_t length = 0;
  std::array<std::uint8_t, kMaxLineCapacity> bytes{};  // position p at [p - 1]
};

// The byte at position p, for p from 1 to the length.
inline std::uint8_t byte_at(const BoundedLine& line, int p) {
  return line.bytes[p - 1];
}

inline std::string_view view(const BoundedLine& line) {
  return {reinterpret_cast<const char*>(line.bytes.data()), line.length};
}

// A line of the given capacity holding the text, cut at the capacity.
BoundedLine line_of(std::string_view text, int capacity = kMaxLineCapacity);

// Position of the first occurrence of needle in line; 0 for none and for an empty needle.
Position find(const BoundedLine& needle, const BoundedLine& line);

// Removes count bytes at pos. Nothing changes for count <= 0, pos <= 0 or pos > 255.
void delete_at(BoundedLine& line, Position pos, Position count);

// Puts text before position pos (below 1 counts as 1; beyond the end appends), keeping only
// the first capacity bytes of the result.
void insert_at(const BoundedLine& text, BoundedLine& line, Position pos);

// Up to count bytes from pos on (pos below 1 counts as 1); empty when pos is past the end.
BoundedLine copy(const BoundedLine& line, Position pos, Position count);

BoundedLine from_byte(std::uint8_t b);

// a, then as much of b as keeps the total within 255.
BoundedLine concat(const BoundedLine& a, const BoundedLine& b);

// dest takes as much of src as its capacity holds.
void assign(BoundedLine& dest, const BoundedLine& src);

// Runs a line operation on length bytes (at most the capacity) as a line of that capacity,
// and writes the resulting line to out; returns its length. The operation answers whether it
// cut the line at its capacity, and cut takes that answer.
int apply_to_bytes(bool (*operation)(BoundedLine&), int capacity, const std::uint8_t* bytes,
                   int length, std::uint8_t* out, bool& cut);

}  // namespace packtext::lineio

#endif  // LINEIO_BOUNDED_LINE_H_
