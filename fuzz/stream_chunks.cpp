// Fuzz target stream_chunks: a stream of the library gives the bytes and counts of the
// whole-text form however its input is cut and however little dst each run has. The first
// bytes of the input choose the direction, the sizes of the pieces and dsts and where a
// flush comes; the rest is the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "lib/packtext.h"

namespace packtext {
namespace {

constexpr std::size_t kSettings = 4;

struct Settings {
  packtext_direction direction;
  std::size_t most_in;   // each piece 0 up to this many bytes, at least 1
  std::size_t most_out;  // each dst 1 up to this many bytes
  unsigned flush_every;  // a flush every so many runs
};

std::string whole(const Settings& settings, std::string_view text, packtext_counts& counts) {
  std::string out(settings.direction == PACKTEXT_PACK ? packtext_pack_bound(text.size())
                                                      : packtext_unpack_bound(text.size()),
                  '\0');
  std::size_t size = 0;
  const auto run = settings.direction == PACKTEXT_PACK ? packtext_pack : packtext_unpack;
  fuzz_support::expect(
      run(text.data(), text.size(), out.data(), out.size(), &size, &counts) == PACKTEXT_OK,
      "the whole-text form fits its bound");
  out.resize(size);
  return out;
}

std::string streamed(const Settings& settings, std::string_view text, packtext_counts& counts) {
  packtext_stream* stream = packtext_stream_create(settings.direction);
  fuzz_support::expect(stream != nullptr, "a stream is made");
  std::string out;
  std::vector<char> dst(settings.most_out);
  std::size_t at = 0;
  // Sizes that change from run to run, from the settings alone.
  std::uint32_t step = 2166136261u ^ static_cast<std::uint32_t>(text.size());
  for (unsigned runs = 1;; ++runs) {
    step = step * 16777619u + 1;
    const std::size_t piece = std::min(text.size() - at, step % (settings.most_in + 1));
    const std::size_t dst_capacity = 1 + (step >> 8) % settings.most_out;
    packtext_in in{text.data() + at, piece, 0};
    packtext_out to{dst.data(), dst_capacity, 0};
    const bool last = at + piece == text.size();
    const int mode = last                               ? PACKTEXT_END
                     : runs % settings.flush_every == 0 ? PACKTEXT_FLUSH
                                                        : PACKTEXT_CONTINUE;
    const int status = packtext_stream_run(stream, &to, &in, mode);
    fuzz_support::expect(status >= 0, "a stream run does not fail");
    out.append(dst.data(), to.pos);
    at += in.pos;
    if (last && in.pos == piece && status == PACKTEXT_OK) break;
  }
  packtext_stream_counts(stream, &counts);
  packtext_stream_free(stream);
  return out;
}

}  // namespace
}  // namespace packtext

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packtext;
  if (size < kSettings) return 0;
  const Settings settings{
      data[0] % 2 == 0 ? PACKTEXT_PACK : PACKTEXT_UNPACK, 1 + static_cast<std::size_t>(data[1]) * 4,
      1 + static_cast<std::size_t>(data[2]) * 2, 1 + static_cast<unsigned>(data[3] % 8)};
  const std::string_view text(reinterpret_cast<const char*>(data) + kSettings, size - kSettings);
  packtext_counts expected{};
  packtext_counts got{};
  const std::string want = whole(settings, text, expected);
  fuzz_support::expect_equal(streamed(settings, text, got), want, text, "the stream's bytes");
  fuzz_support::expect(got.lines == expected.lines && got.cut_lines == expected.cut_lines &&
                           got.first_cut_line == expected.first_cut_line &&
                           got.exact == expected.exact &&
                           got.ended_by_ctrl_z == expected.ended_by_ctrl_z,
                       "the stream's counts");
  return 0;
}
