#include "pack/pack_line.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pack/line_chunk.h"
#include "pack/pack_work.h"
#include "tests/line_examples.h"
#include "tests/test_support.h"

namespace packtext::pack {
namespace {

using testing_support::bytes_of;
using testing_support::converted_and_cut;
using testing_support::expect_same_as_reference;
using testing_support::hex;
using testing_support::repeat;

// Full and nearly full lines whose last bytes are code bytes or the ends of phrases: where
// doubling meets the capacity and pushes bytes, copies or phrases out.
TEST(PackLine, FastEqualsReferenceAtTheCapacity) {
  const char tail_bytes[] = {'x', ' ', 'e', '\xF9', '\xFA', '\xFC', '\xFE'};
  const std::string fillers[] = {repeat('x', 255), repeat(' ', 255), [] {
                                   std::string s;
                                   while (s.size() < 255) s += "the pointer ";
                                   return s;
                                 }()};
  for (const std::string& filler : fillers) {
    for (int length = 250; length <= 255; ++length) {
      for (int code = 0; code < 7 * 7 * 7; ++code) {
        std::string text = filler.substr(0, static_cast<std::size_t>(length));
        for (int k = 0, c = code; k < 3; ++k, c /= 7) text[text.size() - 1 - k] = tail_bytes[c % 7];
        expect_same_as_reference(codec_contract::kPackCodec, text);
      }
    }
  }
}

TEST(PackLine, FastEqualsReferenceOnCodeBytesBeforeTheEnd) {
  // One or two code bytes anywhere in a full line of a phrase-rich filler.
  std::string filler;
  while (filler.size() < 255) filler += " of the structure";
  filler.resize(255);
  for (int first = 0; first < 255; ++first) {
    for (int second : {-1, 254, 200, 160}) {
      std::string text = filler;
      text[static_cast<std::size_t>(first)] = '\xFB';
      if (second >= 0) text[static_cast<std::size_t>(second)] = '\xF9';
      expect_same_as_reference(codec_contract::kPackCodec, text);
    }
  }
}

TEST(PackLine, FastEqualsReferenceOnRandomLines) {
  std::mt19937 rng(20261222);
  for (int i = 0; i < 20000; ++i) {
    expect_same_as_reference(codec_contract::kPackCodec,
                             testing_support::random_text_line(rng, i % 4 == 0 ? 255 : 80));
  }
}

// Texts of many lines, and dsts from the least that takes a line to more than a text needs:
// chunks of lines end at line ends, scans of a chunk's pieces run over line ends, and a text
// stops at a line the buffer does not hold whole, at a line too long, and where dst ends.
TEST(PackText, PacksEachLineAsPackLine) {
  std::string prose;
  while (prose.size() < kChunkBytes * 7 / 4) {
    prose += "the structure of the pointer\r\n in the program\r\n";
  }
  const std::vector<testing_support::TextCase> cases = {
      {"no text", ""},
      {"a line end", "\r\n"},
      {"no line end", "of the"},
      {"a CR last: the LF may follow", "of the\r"},
      {"lone CR and LF", "of the\rin the\n program\r\r\n\n\r\nx"},
      {"phrases right after line ends", "abcd\r\nthe\r\nof the\r\n\r\nthe\r\n"},
      {"code and high bytes", "\xF9\xFA of the \x80\xFE\r\n\xFF\r\nthe\r\n"},
      {"longest line taken", repeat('e', 254) + "\r\nthe\r\n"},
      {"line at the capacity", "the\r\n" + repeat('e', 255) + "\r\nthe\r\n"},
      {"line past the capacity", "the\r\n" + repeat('e', 300) + "\r\nthe\r\n"},
      {"many empty lines", repeat("\r\n", 700)},
      {"prose across chunks", prose},
  };
  testing_support::expect_texts_by_lines(codec_contract::kPackCodec, cases,
                                         {257, 300, 1000, 4000, 1 << 16});
}

// A line is taken while dst holds it as packed, which is its own length at most, or the
// capacity if code bytes may lengthen it; a dst short of a longest line still takes lines.
TEST(PackText, TakesLinesWhileTheDstHoldsThem) {
  const std::string plain = repeat('x', 40) + "\r\n";   // packs to itself
  const std::string phrases = " of the structure\r\n";  // 19 bytes, packs to 6
  const std::string code = "x\xFB\r\n";                 // may double to 255
  struct Case {
    std::string text;
    int dst;
    int taken;
  };
  const Case cases[] = {
      {plain + plain + plain, 41, 0},
      {plain + plain + plain, 42, 42},
      {plain + plain + plain, 125, 84},
      {plain + plain + plain, 126, 126},
      // A line's own length counts, not what it packs to.
      {phrases + phrases, 20, 19},
      {phrases + phrases, 40, 38},
      {code + plain, 256, 0},
      // The first line packs to 3 bytes, and the second fits after it.
      {code + plain, 257, 46},
      {plain + code, 298, 42},
      {plain + code, 299, 46},
  };
  auto work = std::make_unique<PackWork>();
  for (const Case& c : cases) {
    std::vector<std::uint8_t> text(c.text.begin(), c.text.end());
    text.resize(text.size() + lineio::kSpareBytes);
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(c.dst) + lineio::kSpareBytes);
    const lineio::TextCounts counts =
        pack_text(text.data(), static_cast<int>(c.text.size()), dst.data(), c.dst, *work);
    EXPECT_EQ(counts.taken, c.taken) << hex(c.text) << ", dst " << c.dst;
    EXPECT_LE(counts.written, c.dst) << hex(c.text) << ", dst " << c.dst;
  }
}

}  // namespace
}  // namespace packtext::pack
