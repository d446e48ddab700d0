// What both line codecs must do, run over both: the examples of the packed format and the cuts they
// note, by every method; their text methods go by lines as their line methods do, on each
// vector code the processor has; and a line whose round trip noted no cut comes back byte for
// byte.

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dictionary/phrase_dictionary.h"
#include "lineio/vector_dispatch.h"
#include "pack/line_chunk.h"
#include "pack/pack_line.h"
#include "tests/codec_contract.h"
#include "tests/line_examples.h"
#include "tests/test_support.h"
#include "unpack/unpack_line.h"

namespace packtext::lineio {

// As the tests name and print them.
const char* const kVectorsNames[] = {"baseline", "avx2", "avx512"};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(Vectors vectors, std::ostream* out) {
  *out << kVectorsNames[static_cast<std::size_t>(vectors)];
}

}  // namespace packtext::lineio

namespace packtext::codec_contract {
namespace {

using testing_support::converted_and_cut;
using testing_support::hex;
using testing_support::repeat;

std::string random_pack_line(std::mt19937& rng) {
  return testing_support::random_text_line(
      rng, std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? 300 : 90);
}

// Now and then a line far past the capacity, which a text method must stop before.
std::string random_unpack_line(std::mt19937& rng) {
  const int pick = std::uniform_int_distribution<int>(0, 19)(rng);
  return testing_support::random_packed_line(rng, pick == 0 ? 2500 : pick < 3 ? 200 : 70);
}

// A packed line as prose packs: pairs, runs of letters from none to past the wide copy of
// 32 bytes, and now and then a code byte that stays, never two code bytes side by side. Its
// chunks take the unpacker's fast walk, 100 and more items at a time.
std::string random_packed_prose_line(std::mt19937& rng) {
  const auto uniform = [&rng](int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(rng);
  };
  const int length = uniform(0, uniform(0, 9) == 0 ? 200 : 120);
  std::string line;
  while (static_cast<int>(line.size()) < length) {
    const int kind = uniform(0, 99);
    if (kind < 85) {
      line += static_cast<char>(uniform(dictionary::kFirstCodeByte, dictionary::kLastCodeByte));
      line += static_cast<char>(uniform(dictionary::kFirstIndexByte, dictionary::kLastIndexByte));
    } else if (kind < 90) {
      line += static_cast<char>(uniform(dictionary::kFirstCodeByte, dictionary::kLastCodeByte));
    }
    const int run = uniform(0, 9) == 0 ? uniform(30, 40) : uniform(0, 4);
    for (int k = 0; k < run; ++k) line += static_cast<char>(uniform(32, 126));
  }
  return line;
}

struct Method {
  const char* name;
  LineMethod Codec::*method;
};

// Each that the codec has.
const Method kMethods[] = {{"line", &Codec::line},
                           {"text", &Codec::through_text},
                           {"small", &Codec::small},
                           {"reference", &Codec::reference}};

TEST(Codecs, ExamplesOfThePackedFormat) {
  const struct {
    const Codec* codec;
    std::vector<testing_support::LineExample> examples;
  } cases[] = {{&kPackCodec, testing_support::pack_examples()},
               {&kUnpackCodec, testing_support::unpack_examples()}};
  for (const auto& c : cases) {
    for (const Method& method : kMethods) {
      if (c.codec->*method.method == nullptr) continue;
      for (const auto& example : c.examples) {
        EXPECT_EQ(
            converted_and_cut(example.input, c.codec->capacity, c.codec->*method.method).first,
            hex(example.expected))
            << c.codec->name << ", " << method.name << ": " << example.name;
      }
    }
  }
}

// A packed line is cut when doubling pushes a byte out, and only then: a line of 255 bytes is
// whole. A restored line is cut when a step carries it past 160 bytes, even where the end
// result would fit.
TEST(Codecs, TellWhetherTheyCutTheLine) {
  const struct {
    const Codec* codec;
    std::string bytes;
    bool cut;
  } cases[] = {
      {&kPackCodec, "", false},
      {&kPackCodec, repeat('x', 255), false},
      {&kPackCodec, repeat('x', 253) + "\xFB", false},
      {&kPackCodec, repeat('x', 254) + "\xFB", true},
      {&kPackCodec, std::string("\xFB").append(repeat('a', 252)).append("\xFAx"), true},
      {&kPackCodec, std::string("\xFA").append(repeat('b', 253)).append("Z"), true},
      {&kUnpackCodec, "", false},
      {&kUnpackCodec, repeat('z', 160), false},
      {&kUnpackCodec, std::string("\xF9\x93").append(repeat('z', 152)),
       false},  // restores to 160 bytes
      {&kUnpackCodec, std::string("\xF9\x93").append(repeat('z', 153)), true},
      // 160 bytes in one reading from the left
      {&kUnpackCodec, std::string("\xF9\x93").append(repeat('z', 150)).append("\xFE\xFEq"), true},
  };
  for (const auto& c : cases) {
    for (const Method& method : kMethods) {
      if (c.codec->*method.method == nullptr) continue;
      EXPECT_EQ(converted_and_cut(c.bytes, c.codec->capacity, c.codec->*method.method).second,
                c.cut)
          << c.codec->name << ", " << method.name << ": " << hex(c.bytes);
    }
  }
}

// The tests of the text methods run once on each vector code (lineio::Vectors): on one this
// processor lacks they are skipped, and a codec is left out on more than the most it has of
// its own, where it runs the code of that one.
class TextMethods : public testing::TestWithParam<lineio::Vectors> {
 protected:
  void SetUp() override {
    if (GetParam() > lineio::best_vectors()) GTEST_SKIP() << "not on this processor";
  }
  bool runs(const Codec& codec) const { return GetParam() <= codec.vectors; }
  std::string check(const Codec& codec, std::string_view text, int dst,
                    LineMethod reference = nullptr) const {
    return check_text(codec, text, dst, reference, GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Vectors, TextMethods,
                         testing::Values(lineio::Vectors::baseline, lineio::Vectors::avx2,
                                         lineio::Vectors::avx512),
                         [](const testing::TestParamInfo<lineio::Vectors>& info) {
                           return lineio::kVectorsNames[static_cast<std::size_t>(info.param)];
                         });

// A line far past the capacity, with code bytes that are neither pairs nor at its end, must
// stop a text method before it, and nothing may be written past the least dst meanwhile.
TEST_P(TextMethods, TextMethodStopsBeforeALineTooLong) {
  std::string long_line;
  while (long_line.size() < 2100) {
    long_line += repeat('a', 47);
    long_line += "\xF9\xFB\xFB";
  }
  const std::string text = "short\r\n" + long_line + "\r\nafter\r\n";
  for (const Codec* codec : kCodecs) {
    if (!runs(*codec)) continue;
    for (const int dst : {codec->capacity + 2, 1000, 20000}) {
      EXPECT_EQ(check(*codec, text, dst), "") << codec->name << ", dst " << dst;
    }
  }
}

struct RandomTexts {
  const Codec* codec;
  std::string (*random_line)(std::mt19937&);
  std::uint32_t seed;
  int least_dst;  // that takes a longest line
};

const RandomTexts kRandomTexts[] = {
    {&kPackCodec, random_pack_line, 20261223, kPackCodec.capacity + 2},
    {&kUnpackCodec, random_unpack_line, 20261224, kUnpackCodec.capacity + 2},
    {&kUnpackCodec, random_packed_prose_line, 20261225, kUnpackCodec.capacity + 2},
};

// Against the fast line method, which the line tests hold to the reference one: lines, line
// ends across the stretches a text method takes at a time, lines that stop it, and dsts from
// the least that takes a line up; for the unpacker, packed prose too.
TEST_P(TextMethods, TextMethodGoesByLinesOnRandomTexts) {
  for (const RandomTexts& c : kRandomTexts) {
    if (!runs(*c.codec)) continue;
    std::mt19937 rng(c.seed);
    for (int i = 0; i < 400; ++i) {
      const std::string text = testing_support::random_text(rng, 1 + i % 120, c.random_line);
      const int dst = std::uniform_int_distribution<int>(c.least_dst, 20000)(rng);
      ASSERT_EQ(check(*c.codec, text, dst, c.codec->line), "")
          << c.codec->name << ", text " << i << ", dst " << dst;
    }
  }
}

// The unpacker restores a chunk of lines at once and checks each line at its end: lines that
// restore to 159, 160 and 161 bytes, packed lines of 159 bytes, and a doubled code byte,
// which sends its chunk to the item-by-item walk, are put at every place of a word and across
// the ends of chunks by a first line of each length from 0 to 129, with both line ends, in
// dsts from the least that takes a line up, against the reference method; a packed line of
// 160 bytes at the end stops it.
TEST_P(TextMethods, UnpackTextAgreesAtTheEdgesOfItsChecks) {
  const std::string lines[] = {
      "\xFC\xA6"
      "at "
      "\xFA\x9C"
      " of "
      "\xF9\x93",
      std::string("\xF9\x93").append(repeat('z', 151)),  // restores to 159 bytes
      std::string("\xF9\x93").append(repeat('z', 152)),  // to 160
      std::string("\xF9\x93").append(repeat('z', 153)),  // to 161: cut
      repeat('y', 159),
      "ends with a lone code byte \xFE",
  };
  for (const bool doubled : {false, true}) {
    for (int shift = 0; shift < 130; ++shift) {
      for (const char* line_end : {"\r\n", "\r"}) {
        std::string text = repeat('x', shift) + line_end;
        while (text.size() < 5000) {
          for (const std::string& line : lines) text += line + line_end;
          text += repeat('w', 40) + line_end;
        }
        // A chunk of short lines, then a line the text method must not take: it stops there.
        for (int i = 0; i < 30; ++i)
          text += (doubled && i == 15 ? std::string("a \xFB\xFB b") : repeat('w', 40)) + line_end;
        text += repeat('y', 160) + line_end;
        for (const int dst : {kUnpackCodec.capacity + 2, 700, 5000, 20000}) {
          ASSERT_EQ(check(kUnpackCodec, text, dst), "")
              << "first line of " << shift << (doubled ? ", a doubled code byte, " : ", ")
              << (line_end[1] == 0 ? "CR" : "CR LF") << ", dst " << dst;
        }
      }
    }
  }
}

// Dsts of every size from the least that takes a line, on lines that restore to 152 and 160
// bytes after an empty one: dst then runs short after the lines of one walk and before
// those of the next, and each line must be taken once.
TEST_P(TextMethods, UnpackTextTakesEachLineOnceWhateverTheDst) {
  std::string text = "\r\n";
  for (int i = 0; i < 10; ++i)
    text += repeat("\xF9\x92", 19) + "\r\n" + repeat("\xF9\x92", 20) + "\r\n";
  for (int dst = kUnpackCodec.capacity + 2; dst <= 1400; ++dst)
    ASSERT_EQ(check(kUnpackCodec, text, dst), "") << "dst " << dst;
}

// The packer chooses phrases for many lines at once, 64 positions to a word: phrases, their
// overlaps and long runs of rivals are put across every word edge, by a first line of each
// length from 0 to 63, with both line ends, against the reference method.
TEST_P(TextMethods, PackTextAgreesAcrossWordEdges) {
  if (!runs(kPackCodec)) GTEST_SKIP() << "the packer has no vector code of its own past AVX2";
  const std::string lines[] = {
      "the international information of the representation and the configuration",
      "================================================================",
      "-- the the the the ------------ ........ ===== there thereafter",
      "abcdefghijklmnopqrstuvwxyz" + repeat("tion", 40),
      "and here is the problem with the interrupt handlers: the the interrupted",
  };
  for (int shift = 0; shift < 64; ++shift) {
    for (const char* line_end : {"\r\n", "\r"}) {
      std::string text = std::string(static_cast<std::size_t>(shift), 'x') + line_end;
      // Past one chunk, so that chunks taken as they are and their edges come in too.
      while (text.size() < pack::kChunkBytes * 3 / 2) {
        for (const std::string& line : lines) text += line + line_end;
      }
      EXPECT_EQ(check(kPackCodec, text, 20000), "")
          << "first line of " << shift << ", " << (line_end[1] == 0 ? "CR" : "CR LF");
    }
  }
}

// pack_text notes the lines that the unpacker will not give back whole as a round trip of
// the reference methods finds them. The six passes carry a line of 160 bytes that ends in a
// code byte one byte past the capacity: with its last byte doubled, only the second byte of
// the pair is lost, and the first stays alone, as the pair was to become; with one more
// phrase, the line itself is past the capacity.
TEST_P(TextMethods, PackTextTellsTheLinesThatComeBackCut) {
  if (!runs(kPackCodec)) GTEST_SKIP() << "the packer has no vector code of its own past AVX2";
  for (const int filler : {135, 136}) {
    const std::string line = repeat('q', filler) + repeat(" subprog", 3) + "\xF9";
    const std::string text = "first\r\n" + line + "\r\n" + line.substr(1) + "\r\nlast\r\n";
    EXPECT_EQ(check(kPackCodec, text, 20000), "") << "a line of " << line.size() << " bytes";
  }
  // Unpack reads 160 bytes of a packed line: of 161 that end in a doubled code byte, it keeps
  // the first byte of the pair, which stays alone, and the line comes back whole; with a code
  // pair last, or with a phrase that grows the line first, it does not.
  for (const std::string& line : {repeat('x', 159) + "\xFA", "\xFA\xFB" + repeat('x', 155) + "the",
                                  " of the" + repeat('x', 147) + repeat('\xFB', 6)}) {
    const std::string text = "first\r\n" + line + "\r\nlast\r\n";
    EXPECT_EQ(check(kPackCodec, text, 20000), "") << hex(line.substr(150));
  }
}

// Texts of many short lines, and of long lines at the capacity, with both line ends.
TEST_P(TextMethods, PackTextTakesShortAndLongLines) {
  if (!runs(kPackCodec)) GTEST_SKIP() << "the packer has no vector code of its own past AVX2";
  const struct {
    const char* name;
    std::string line;
  } cases[] = {{"empty lines", ""},
               {"lines of one phrase", "the"},
               {"lines of 254 bytes", repeat("of the ", 36) + "on"},
               {"lines of 255 bytes, left to the line method", repeat("of the ", 36) + "one"}};
  for (const auto& c : cases) {
    for (const char* line_end : {"\r\n", "\r"}) {
      // A few chunks at least.
      std::string text;
      while (text.size() < pack::kChunkBytes * 3) text += c.line + line_end;
      EXPECT_EQ(check(kPackCodec, text, 400000), "")
          << c.name << ", " << (line_end[1] == 0 ? "CR" : "CR LF");
    }
  }
}

// pack_text packs a chunk of lines that all end in CR LF, with bytes above 127 as UTF-8 text
// has them, as the line method does: with a code byte at either end of the chunk's first
// line, of the lines about its end, or with none. The lines give a chunk whose last word is
// partly the next chunk's, and one that ends at the end of a word.
TEST_P(TextMethods, PackTextTakesChunksWithBytesAbove127) {
  if (!runs(kPackCodec)) GTEST_SKIP() << "the packer has no vector code of its own past AVX2";
  for (const std::string line : {"the caf\xC3\xA9 of the na\xC3\xAFve information",
                                 "the caf\xC3\xA9 of the na\xC3\xAFve inform"}) {
    const int with_end = static_cast<int>(line.size()) + 2;
    // The line that ends a chunk.
    const int chunk_end = (pack::kChunkBytes + with_end - 1) / with_end - 1;
    for (const int at : {-1, 0, chunk_end - 1, chunk_end, chunk_end + 1, chunk_end + 2}) {
      for (const std::size_t place : {std::size_t{0}, line.size() - 1}) {
        for (const char code : {'\xF9', '\xFE'}) {
          std::string coded = line;
          coded[place] = code;
          std::string text;
          for (int i = 0; i < 2 * chunk_end; ++i) text += (i == at ? coded : line) + "\r\n";
          EXPECT_EQ(check(kPackCodec, text, 400000), "")
              << line.size() << "-byte lines, code byte " << hex(std::string(1, code))
              << " in line " << at << " at " << place;
        }
      }
    }
  }
}

// As the programs run a line: pack it, read the packed line with unpack's capacity, restore
// it. Without a cut noted on the way, the line must come back; a line of n bytes with k code
// bytes and n + k <= 160 must never be cut.
TEST(Codecs, NoCutToldMeansTheRoundTripIsExact) {
  std::mt19937 rng(20261225);
  int whole = 0;
  for (int i = 0; i < 30000; ++i) {
    const std::string text = testing_support::random_text_line(rng, i % 3 == 0 ? 255 : 120);
    lineio::BoundedLine line = lineio::line_of(text, pack::kLineCapacity);
    const bool packing_cut = kPackCodec.through_text(line);
    const bool reading_cut = line.length > unpack::kLineCapacity;
    lineio::BoundedLine packed = lineio::line_of(lineio::view(line), unpack::kLineCapacity);
    const bool restoring_cut = kUnpackCodec.through_text(packed);
    const bool notes = packing_cut || reading_cut || restoring_cut;
    int code_bytes = 0;
    for (const char c : text) code_bytes += dictionary::is_code_byte(static_cast<std::uint8_t>(c));
    if (text.size() + static_cast<std::size_t>(code_bytes) <= unpack::kLineCapacity) {
      ASSERT_FALSE(notes) << hex(text);
    }
    if (!notes) {
      ASSERT_EQ(hex(std::string(lineio::view(packed))), hex(text));
      ++whole;
    }
  }
  EXPECT_GT(whole, 15000);  // the property was tried on most lines
}

}  // namespace
}  // namespace packtext::codec_contract
