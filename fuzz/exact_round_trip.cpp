// Fuzz target exact_round_trip: what pack says is what unpack does. With either line ends (the
// first input byte chooses), a text that the library packs with exact set comes back byte for
// byte from unpacking with the same line ends, and one packed without it does not. The rest of
// the input is the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "lib/packtext.h"

namespace packtext {
namespace {

std::string turned(int direction, int line_ends, std::string_view text, packtext_counts& counts) {
  packtext_stream* stream = packtext_stream_create(direction);
  fuzz_support::expect(stream != nullptr, "a stream is made");
  packtext_stream_set(stream, PACKTEXT_LINE_ENDS, line_ends);
  std::string out(direction == PACKTEXT_PACK ? packtext_pack_bound(text.size())
                                             : packtext_unpack_bound(text.size()),
                  '\0');
  std::size_t size = 0;
  fuzz_support::expect(packtext_stream_turn(stream, text.data(), text.size(), out.data(),
                                            out.size(), &size) == PACKTEXT_OK,
                       "the whole-text form fits its bound");
  packtext_stream_counts(stream, &counts);
  packtext_stream_free(stream);
  out.resize(size);
  return out;
}

}  // namespace
}  // namespace packtext

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packtext;
  if (size < 1) return 0;
  const int line_ends = data[0] % 2 == 0 ? PACKTEXT_CRLF : PACKTEXT_LF;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  packtext_counts packed_counts{};
  packtext_counts restored_counts{};
  const std::string packed = turned(PACKTEXT_PACK, line_ends, text, packed_counts);
  const std::string restored = turned(PACKTEXT_UNPACK, line_ends, packed, restored_counts);
  if (packed_counts.exact == 1) {
    fuzz_support::expect_equal(restored, text, text, "exact, and the text comes back");
  } else {
    fuzz_support::expect(restored != text, "not exact, yet the text comes back");
  }
  return 0;
}
