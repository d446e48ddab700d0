// Fuzz target pack_roundtrip: the input is text, cut into lines at each LF (a CR before it
// belongs to the line end). Every line that no capacity can cut must come back byte for byte
// from unpack_line(pack_line(line)).
//
// A line of n bytes of which k are code bytes (249 to 254) is such a line when n + k <= 160:
// doubling gives n + k bytes and cuts nothing, substitution only shortens, so the packed line
// fits unpack's 160 bytes; and while it is restored, each item holds at most as many bytes as
// the text it stands for, but a doubled code byte, which holds one more, so the line never
// passes n + k bytes either. Other lines are skipped.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dictionary/phrase_dictionary.h"
#include "fuzz/fuzz_support.h"
#include "lineio/bounded_line.h"
#include "pack/pack_line.h"
#include "unpack/unpack_line.h"

namespace packtext {
namespace {

bool no_capacity_cuts(std::string_view text) {
  const auto code_bytes = std::count_if(text.begin(), text.end(), [](char c) {
    return dictionary::is_code_byte(static_cast<std::uint8_t>(c));
  });
  return text.size() + static_cast<std::size_t>(code_bytes) <=
         static_cast<std::size_t>(unpack::kLineCapacity);
}

void check_round_trip(std::string_view text) {
  if (!no_capacity_cuts(text)) return;
  lineio::BoundedLine line = lineio::line_of(text, pack::kLineCapacity);
  pack::pack_line(line);
  fuzz_support::expect(line.length <= unpack::kLineCapacity, "the packed line fits 160 bytes");
  lineio::BoundedLine packed = lineio::line_of(lineio::view(line), unpack::kLineCapacity);
  unpack::unpack_line(packed);
  fuzz_support::expect_equal(lineio::view(packed), text, text, "unpack_line(pack_line(text))");
}

}  // namespace
}  // namespace packtext

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packtext;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    std::string_view text = input.substr(0, end);
    if (end < input.size() && text.ends_with('\r')) text.remove_suffix(1);
    check_round_trip(text);
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  return 0;
}
