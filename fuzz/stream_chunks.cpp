// Fuzz target stream_chunks: a stream of the library gives the bytes, counts and notes of the
// whole-text form however its input is cut and however little or much space each run has. The
// first bytes of the input choose the direction, the line ends, the sizes of the pieces and
// dsts (small ones of up to 1 KiB, or large ones of up to 261 KB and 65 KB, which the stream
// converts straight from the caller's buffers) and where a flush comes; the rest is the text.

#include <algorithm>
#include <array>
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
  int direction;
  int line_ends;
  std::size_t least_out;  // each dst from this many bytes
  std::size_t most_in;    // each piece 0 up to this many bytes, at least 1
  std::size_t most_out;   // each dst up to this many bytes
  unsigned flush_every;   // a flush every so many runs
};

struct Run {
  std::string bytes;
  packtext_counts counts{};
  std::array<std::uint64_t, 14> notes{};  // count and first line of the kinds 1 to 7
};

packtext_stream* make_stream(const Settings& settings) {
  packtext_stream* stream = packtext_stream_create(settings.direction);
  fuzz_support::expect(stream != nullptr, "a stream is made");
  fuzz_support::expect(
      packtext_stream_set(stream, PACKTEXT_LINE_ENDS, settings.line_ends) == PACKTEXT_OK,
      "a new stream takes its line ends");
  return stream;
}

void read_notes(const packtext_stream* stream, Run& run) {
  packtext_stream_counts(stream, &run.counts);
  for (int kind = 1; kind <= 7; ++kind) {
    const auto k = static_cast<std::size_t>(kind - 1);
    packtext_stream_note(stream, kind, &run.notes[2 * k], &run.notes[2 * k + 1]);
  }
}

Run whole(const Settings& settings, std::string_view text) {
  Run run;
  run.bytes.resize(settings.direction == PACKTEXT_PACK ? packtext_pack_bound(text.size())
                                                       : packtext_unpack_bound(text.size()));
  packtext_stream* stream = make_stream(settings);
  std::size_t size = 0;
  fuzz_support::expect(packtext_stream_turn(stream, text.data(), text.size(), run.bytes.data(),
                                            run.bytes.size(), &size) == PACKTEXT_OK,
                       "the whole-text form fits its bound");
  run.bytes.resize(size);
  read_notes(stream, run);
  packtext_stream_free(stream);
  return run;
}

Run streamed(const Settings& settings, std::string_view text) {
  Run run;
  packtext_stream* stream = make_stream(settings);
  std::vector<char> dst(settings.most_out);
  std::size_t at = 0;
  // Sizes that change from run to run, from the settings alone.
  std::uint32_t step = 2166136261u ^ static_cast<std::uint32_t>(text.size());
  for (unsigned runs = 1;; ++runs) {
    step = step * 16777619u + 1;
    const std::size_t piece = std::min(text.size() - at, step % (settings.most_in + 1));
    const std::size_t dst_capacity =
        settings.least_out + (step >> 8) % (settings.most_out - settings.least_out + 1);
    packtext_in in{text.data() + at, piece, 0};
    packtext_out to{dst.data(), dst_capacity, 0};
    const bool last = at + piece == text.size();
    const int mode = last                               ? PACKTEXT_END
                     : runs % settings.flush_every == 0 ? PACKTEXT_FLUSH
                                                        : PACKTEXT_CONTINUE;
    const int status = packtext_stream_run(stream, &to, &in, mode);
    fuzz_support::expect(status >= 0, "a stream run does not fail");
    run.bytes.append(dst.data(), to.pos);
    at += in.pos;
    if (last && in.pos == piece && status == PACKTEXT_OK) break;
  }
  read_notes(stream, run);
  packtext_stream_free(stream);
  return run;
}

}  // namespace
}  // namespace packtext

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packtext;
  if (size < kSettings) return 0;
  const bool large = (data[0] & 4) != 0;
  const Settings settings{data[0] % 2 == 0 ? PACKTEXT_PACK : PACKTEXT_UNPACK,
                          (data[0] & 2) != 0 ? PACKTEXT_LF : PACKTEXT_CRLF,
                          large ? std::size_t{400} : std::size_t{1},
                          large ? 1 + static_cast<std::size_t>(data[1]) * 1024
                                : 1 + static_cast<std::size_t>(data[1]) * 4,
                          large ? 400 + static_cast<std::size_t>(data[2]) * 256
                                : 1 + static_cast<std::size_t>(data[2]) * 2,
                          1 + static_cast<unsigned>(data[3] % 8)};
  const std::string_view text(reinterpret_cast<const char*>(data) + kSettings, size - kSettings);
  const Run expected = whole(settings, text);
  const Run got = streamed(settings, text);
  fuzz_support::expect_equal(got.bytes, expected.bytes, text, "the stream's bytes");
  fuzz_support::expect(got.counts.lines == expected.counts.lines &&
                           got.counts.cut_lines == expected.counts.cut_lines &&
                           got.counts.first_cut_line == expected.counts.first_cut_line &&
                           got.counts.exact == expected.counts.exact &&
                           got.counts.ended_by_ctrl_z == expected.counts.ended_by_ctrl_z,
                       "the stream's counts");
  fuzz_support::expect(got.notes == expected.notes, "the stream's notes");
  return 0;
}
