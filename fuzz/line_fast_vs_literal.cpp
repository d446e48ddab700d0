// Fuzz target line_fast_vs_literal: one line, packed (or unpacked) by the fast method and by
// the step-by-step reference, which must give the same bytes. The first input byte chooses:
//
//   bit 0      0: pack, a line of capacity 255; 1: unpack, a line of capacity 160
//   bit 1      0: the line is the rest of the input, cut at the capacity
//              1: the line is the rest of the input repeated up to the capacity less the
//                 value of bits 2 to 5 (0 to 15): full and nearly full lines, where doubling
//                 and expansion meet the capacity, are then easy to reach
//   bit 6      1: the rest of the input is a text of lines instead (bit 1 is not used),
//                 packed (or unpacked) by pack_text (or unpack_text) with a room of 1 KiB
//                 times bits 2 to 5, plus 257; each line it takes must come out as the
//                 step-by-step method gives it, with a CR LF, and it stops before a line
//                 only for want of room

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "lineio/bounded_line.h"
#include "lineio/line_text.h"
#include "pack/pack_line.h"
#include "unpack/unpack_line.h"

namespace {

struct Method {
  const char* what;
  const char* what_bytes;
  int capacity;
  bool (*fast)(lineio::BoundedLine&);
  bool (*literal)(lineio::BoundedLine&);
  int (*bytes)(const std::uint8_t*, int, std::uint8_t*, bool&);
  const char* what_text;
  lineio::TextCounts (*text)(const std::uint8_t*, int, std::uint8_t*, int);
};

const Method kPack{"pack_line equals pack_line_literal",
                   "pack_bytes equals pack_line_literal",
                   pack::kLineCapacity,
                   pack::pack_line,
                   pack::pack_line_literal,
                   pack::pack_bytes,
                   "pack_text equals pack_line_literal line by line",
                   pack::pack_text};
const Method kUnpack{"unpack_line equals unpack_line_literal",
                     "unpack_bytes equals unpack_line_literal",
                     unpack::kLineCapacity,
                     unpack::unpack_line,
                     unpack::unpack_line_literal,
                     unpack::unpack_bytes,
                     "unpack_text equals unpack_line_literal line by line",
                     unpack::unpack_text};

// The largest room either method writes to, and the bytes read past a line.
constexpr int kRoom = lineio::kMaxLineCapacity + 16;

std::string line_bytes(std::uint8_t choice, std::string_view rest, int capacity) {
  if ((choice & 2) == 0 || rest.empty()) return std::string(rest);
  const auto length = static_cast<std::size_t>(capacity - ((choice >> 2) & 15));
  std::string bytes;
  while (bytes.size() < length) bytes += rest;
  bytes.resize(length);
  return bytes;
}

// The text through the method's text form, in buffers with the spare bytes the programs give.
void check_text(const Method& method, std::uint8_t choice, std::string_view text) {
  const int size = static_cast<int>(text.size());
  std::vector<std::uint8_t> in(text.size() + lineio::kSpareBytes, 0xFF);
  std::copy(text.begin(), text.end(), in.begin());
  const int room_size = 1024 * ((choice >> 2) & 15) + 257;
  std::vector<std::uint8_t> room(static_cast<std::size_t>(room_size) + lineio::kSpareBytes);
  const lineio::TextCounts counts = method.text(in.data(), size, room.data(), room_size);
  fuzz_support::expect(counts.taken >= 0 && counts.taken <= size, "takes only the text given");
  fuzz_support::expect(counts.written >= 0 && counts.written <= room_size,
                       "writes only in the room");
  std::string expected;
  lineio::LineCuts cuts;
  int length = 0;
  int next = 0;
  for (int at = 0; at < counts.taken; at += next) {
    fuzz_support::expect(
        lineio::split_line(in.data() + at, size - at, method.capacity, length, next),
        "takes whole lines");
    lineio::BoundedLine line =
        lineio::line_of(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)),
                        static_cast<std::uint8_t>(method.capacity));
    lineio::count_line(cuts, method.literal(line), in.data() + at, length);
    expected += std::string(lineio::view(line)) + "\r\n";
    fuzz_support::expect(at + next <= counts.taken, "takes whole lines");
  }
  // It stops before a line it could take only where the room is short of a longest result.
  fuzz_support::expect(!lineio::split_line(in.data() + counts.taken, size - counts.taken,
                                           method.capacity, length, next) ||
                           room_size - counts.written < method.capacity + 2,
                       "takes every line the room has space for");
  const std::string_view written(reinterpret_cast<const char*>(room.data()),
                                 static_cast<std::size_t>(counts.written));
  fuzz_support::expect_equal(written, expected, text, method.what_text);
  fuzz_support::expect(counts.cuts.lines == cuts.lines && counts.cuts.cut == cuts.cut &&
                           counts.cuts.first == cuts.first &&
                           counts.cuts.first_has_lf == cuts.first_has_lf,
                       "counts the lines and the cuts as the line method tells them");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const Method& method = (choice & 1) == 0 ? kPack : kUnpack;
  if ((choice & 64) != 0) {
    check_text(method, choice, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
  }
  const std::string bytes = line_bytes(
      choice, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), method.capacity);
  const lineio::BoundedLine line = lineio::line_of(bytes, method.capacity);
  lineio::BoundedLine fast = line;
  lineio::BoundedLine literal = line;
  const bool fast_cut = method.fast(fast);
  const bool literal_cut = method.literal(literal);
  fuzz_support::expect_equal(lineio::view(fast), lineio::view(literal), lineio::view(line),
                             method.what);
  fuzz_support::expect(fast_cut == literal_cut, "tells a cut as the literal method does");

  // As the programs call it: from a line readable past its end into a room of its own.
  std::array<std::uint8_t, kRoom> text{};
  std::copy_n(line.bytes.begin(), line.length, text.begin());
  std::array<std::uint8_t, kRoom> room{};
  bool bytes_cut = false;
  const int length = method.bytes(text.data(), line.length, room.data(), bytes_cut);
  const std::string_view from_bytes(reinterpret_cast<const char*>(room.data()),
                                    static_cast<std::size_t>(length));
  fuzz_support::expect_equal(from_bytes, lineio::view(literal), lineio::view(line),
                             method.what_bytes);
  fuzz_support::expect(bytes_cut == literal_cut, "tells a cut as the literal method does");
  return 0;
}
