// pack_line and unpack_line, fast and reference side by side, on the lines of a text;
// pack_text and unpack_text on the whole text, programs::kBulkBytes at a time as the programs
// take it; and the library's whole-text form and streams on the same text.
//
// The text is the file named by LINE_BENCH_TEXT, by default the bundled sample; its packed
// form is made with pack_line first. Reports bytes of text per second for both directions: for
// the whole-text methods the text file's bytes, line ends included, as lz4 and zstd count a
// file; for the line methods the lines' own bytes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/packtext.h"
#include "lineio/bounded_line.h"
#include "pack/pack_line.h"
#include "programs/text_line_file.h"
#include "tests/codec_contract.h"
#include "unpack/unpack_line.h"

namespace packtext {
namespace {

struct Corpus {
  std::vector<lineio::BoundedLine> text;    // lines as pack reads them (capacity 255)
  std::vector<lineio::BoundedLine> packed;  // the same, packed, as unpack reads them (160)
  std::int64_t text_bytes = 0;              // the lines' own bytes, without their line ends
  std::string text_file;  // the text as read, and the packed lines with their line ends
  std::string packed_file;
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus corpus;
    const char* name = std::getenv("LINE_BENCH_TEXT");
    std::ifstream in(name != nullptr ? name : BENCH_SAMPLE_TEXT, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) end = bytes.size();
      lineio::BoundedLine line =
          lineio::line_of(std::string_view(bytes).substr(start, end - start));
      corpus.text.push_back(line);
      corpus.text_bytes += line.length;
      pack::pack_line(line);
      lineio::BoundedLine packed{.capacity = unpack::kLineCapacity};
      lineio::assign(packed, line);
      corpus.packed.push_back(packed);
      corpus.packed_file += std::string(lineio::view(packed)) + "\r\n";
      start = end + 2;
    }
    corpus.text_file = bytes;
    return corpus;
  }();
  return c;
}

void run_lines(benchmark::State& state, const std::vector<lineio::BoundedLine>& lines,
               codec_contract::LineMethod method) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    for (const lineio::BoundedLine& source : lines) {
      lineio::BoundedLine line = source;
      method(line);
      benchmark::DoNotOptimize(line);
    }
  }
  state.SetBytesProcessed(state.iterations() * corpus().text_bytes);
}

void run_text(benchmark::State& state, const std::string& file, codec_contract::TextMethod method) {
  constexpr int kBuffer = programs::kBulkBytes;
  std::vector<std::uint8_t> text(file.size() + lineio::kSpareBytes);
  std::copy(file.begin(), file.end(), text.begin());
  std::vector<std::uint8_t> dst(kBuffer + lineio::kSpareBytes);
  const int size = static_cast<int>(file.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    for (int at = 0; at < size;) {
      const lineio::TextCounts counts =
          method(&text[static_cast<std::size_t>(at)], std::min(size - at, kBuffer), dst.data(),
                 kBuffer - 1);
      benchmark::DoNotOptimize(dst.data());
      // A line the method leaves is the programs' to read the usual way; here it is skipped.
      const std::size_t end = file.find('\r', static_cast<std::size_t>(at));
      at = counts.taken > 0           ? at + counts.taken
           : end == std::string::npos ? size
                                      : static_cast<int>(end) + 1;
    }
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(corpus().text_file));
}

// Each codec's line methods on the lines it reads, and its text method on the whole text.
const std::vector<lineio::BoundedLine>& lines_of(const codec_contract::Codec& codec) {
  return &codec == &codec_contract::kPackCodec ? corpus().text : corpus().packed;
}

const std::string& file_of(const codec_contract::Codec& codec) {
  return &codec == &codec_contract::kPackCodec ? corpus().text_file : corpus().packed_file;
}

void line_fast(benchmark::State& state, const codec_contract::Codec* codec) {
  run_lines(state, lines_of(*codec), codec->line);
}

void line_reference(benchmark::State& state, const codec_contract::Codec* codec) {
  run_lines(state, lines_of(*codec), codec->reference);
}

void text(benchmark::State& state, const codec_contract::Codec* codec) {
  run_text(state, file_of(*codec), codec->text);
}

// The library's whole-text form, and a stream fed pieces of the given size with a dst as
// large, on the same text.
void library_whole(benchmark::State& state, packtext_direction direction) {
  const std::string& file = direction == PACKTEXT_PACK ? corpus().text_file : corpus().packed_file;
  std::vector<char> out(direction == PACKTEXT_PACK ? packtext_pack_bound(file.size())
                                                   : packtext_unpack_bound(file.size()));
  const auto run = direction == PACKTEXT_PACK ? packtext_pack : packtext_unpack;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    std::size_t size = 0;
    run(file.data(), file.size(), out.data(), out.size(), &size, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(corpus().text_file));
}

void library_stream(benchmark::State& state, packtext_direction direction) {
  const std::string& file = direction == PACKTEXT_PACK ? corpus().text_file : corpus().packed_file;
  const auto piece = static_cast<std::size_t>(state.range(0));
  std::vector<char> dst(piece);
  packtext_stream* stream = packtext_stream_create(direction);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    packtext_stream_reset(stream);
    for (std::size_t at = 0;;) {
      const std::size_t n = std::min(piece, file.size() - at);
      packtext_in in{file.data() + at, n, 0};
      const bool last = at + n == file.size();
      int status = PACKTEXT_MORE_OUTPUT;
      while (status == PACKTEXT_MORE_OUTPUT || in.pos < in.size) {
        packtext_out out{dst.data(), dst.size(), 0};
        status = packtext_stream_run(stream, &out, &in, last ? PACKTEXT_END : PACKTEXT_CONTINUE);
        benchmark::DoNotOptimize(dst.data());
      }
      at += n;
      if (last) break;
    }
  }
  packtext_stream_free(stream);
  state.SetBytesProcessed(state.iterations() * std::ssize(corpus().text_file));
}

BENCHMARK_CAPTURE(library_whole, pack, PACKTEXT_PACK);
BENCHMARK_CAPTURE(library_whole, unpack, PACKTEXT_UNPACK);
BENCHMARK_CAPTURE(library_stream, pack, PACKTEXT_PACK)->Arg(64 * 1024)->Arg(4 * 1024);
BENCHMARK_CAPTURE(library_stream, unpack, PACKTEXT_UNPACK)->Arg(64 * 1024)->Arg(4 * 1024);

BENCHMARK_CAPTURE(line_fast, pack, &codec_contract::kPackCodec);
BENCHMARK_CAPTURE(line_reference, pack, &codec_contract::kPackCodec);
BENCHMARK_CAPTURE(line_fast, unpack, &codec_contract::kUnpackCodec);
BENCHMARK_CAPTURE(line_reference, unpack, &codec_contract::kUnpackCodec);
BENCHMARK_CAPTURE(text, pack, &codec_contract::kPackCodec);
BENCHMARK_CAPTURE(text, unpack, &codec_contract::kUnpackCodec);

}  // namespace
}  // namespace packtext

BENCHMARK_MAIN();
