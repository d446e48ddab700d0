// Fuzz target line_fast_vs_reference: one line, packed (or unpacked) by the fast method, by the
// method of small machines where the codec has one (the packer), and by the step-by-step
// reference, which must all give the same bytes. The first input byte chooses:
//
//   bit 0      0: pack, a line of capacity 255; 1: unpack, a line of capacity 160
//   bit 1      0: the line is the rest of the input, cut at the capacity
//              1: the line is the rest of the input repeated up to the capacity less the
//                 value of bits 2 to 5 (0 to 15): full and nearly full lines, where doubling
//                 and expansion meet the capacity, are then easy to reach
//   bit 6      1: the rest of the input is a text of lines instead (bit 1 is not used),
//                 packed (or unpacked) by pack_text (or unpack_text) with a dst of 1 KiB
//                 times bits 2 to 5, plus 257, and held to the step-by-step method line by
//                 line as the codec contract checks it
//
// A line also goes through the text method as a program runs it, and every method must note
// a cut as the step-by-step one does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "lineio/bounded_line.h"
#include "tests/codec_contract.h"

namespace packtext {
namespace {

std::string line_bytes(std::uint8_t choice, std::string_view rest, int capacity) {
  if ((choice & 2) == 0 || rest.empty()) return std::string(rest);
  const auto length = static_cast<std::size_t>(capacity - ((choice >> 2) & 15));
  std::string bytes;
  while (bytes.size() < length) bytes += rest;
  bytes.resize(length);
  return bytes;
}

}  // namespace
}  // namespace packtext

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packtext;
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const codec_contract::Codec& codec =
      (choice & 1) == 0 ? codec_contract::kPackCodec : codec_contract::kUnpackCodec;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((choice & 64) != 0) {
    const std::string failed =
        codec_contract::check_text(codec, rest, 1024 * ((choice >> 2) & 15) + 257);
    fuzz_support::expect(failed.empty(), failed.c_str());
    return 0;
  }
  const std::string bytes = line_bytes(choice, rest, codec.capacity);
  const lineio::BoundedLine line = lineio::line_of(bytes, codec.capacity);
  lineio::BoundedLine reference_line = line;
  const bool reference_cut = codec.reference(reference_line);
  const struct {
    codec_contract::LineMethod method;
    const char* equals;
  } methods[] = {{codec.line, "the line method equals the reference one"},
                 {codec.through_text, "the text method equals the reference one"},
                 {codec.small, "the small method equals the reference one"}};
  for (const auto& m : methods) {
    if (m.method == nullptr) continue;
    lineio::BoundedLine fast = line;
    const bool fast_cut = m.method(fast);
    fuzz_support::expect_equal(lineio::view(fast), lineio::view(reference_line), lineio::view(line),
                               m.equals);
    fuzz_support::expect(fast_cut == reference_cut, "notes a cut as the reference method does");
  }
  return 0;
}
