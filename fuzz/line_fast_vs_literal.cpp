// Fuzz target line_fast_vs_literal: one line, packed (or unpacked) by the fast method and by
// the step-by-step reference, which must give the same bytes. The first input byte chooses:
//
//   bit 0      0: pack, a line of capacity 255; 1: unpack, a line of capacity 160
//   bit 1      0: the line is the rest of the input, cut at the capacity
//              1: the line is the rest of the input repeated up to the capacity less the
//                 value of bits 2 to 5 (0 to 15): full and nearly full lines, where doubling
//                 and expansion meet the capacity, are then easy to reach

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "lineio/bounded_line.h"
#include "pack/pack_line.h"
#include "unpack/unpack_line.h"

namespace {

struct Method {
  const char* what;
  const char* what_bytes;
  int capacity;
  void (*fast)(lineio::BoundedLine&);
  void (*literal)(lineio::BoundedLine&);
  int (*bytes)(const std::uint8_t*, int, std::uint8_t*);
};

const Method kPack{"pack_line equals pack_line_literal",
                   "pack_bytes equals pack_line_literal",
                   pack::kLineCapacity,
                   pack::pack_line,
                   pack::pack_line_literal,
                   pack::pack_bytes};
const Method kUnpack{"unpack_line equals unpack_line_literal",
                     "unpack_bytes equals unpack_line_literal",
                     unpack::kLineCapacity,
                     unpack::unpack_line,
                     unpack::unpack_line_literal,
                     unpack::unpack_bytes};

// The largest room either method writes to, and the bytes read past a line.
constexpr int kRoom = lineio::kMaxLineCapacity + 8;

std::string line_bytes(std::uint8_t choice, std::string_view rest, int capacity) {
  if ((choice & 2) == 0 || rest.empty()) return std::string(rest);
  const auto length = static_cast<std::size_t>(capacity - ((choice >> 2) & 15));
  std::string bytes;
  while (bytes.size() < length) bytes += rest;
  bytes.resize(length);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const Method& method = (choice & 1) == 0 ? kPack : kUnpack;
  const std::string bytes = line_bytes(
      choice, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), method.capacity);
  const lineio::BoundedLine line = lineio::line_of(bytes, method.capacity);
  lineio::BoundedLine fast = line;
  lineio::BoundedLine literal = line;
  method.fast(fast);
  method.literal(literal);
  fuzz_support::expect_equal(lineio::view(fast), lineio::view(literal), lineio::view(line),
                             method.what);

  // As the programs call it: from a line readable past its end into a room of its own.
  std::array<std::uint8_t, kRoom> text{};
  std::copy_n(line.bytes.begin(), line.length, text.begin());
  std::array<std::uint8_t, kRoom> room{};
  const int length = method.bytes(text.data(), line.length, room.data());
  const std::string_view from_bytes(reinterpret_cast<const char*>(room.data()),
                                    static_cast<std::size_t>(length));
  fuzz_support::expect_equal(from_bytes, lineio::view(literal), lineio::view(line),
                             method.what_bytes);
  return 0;
}
