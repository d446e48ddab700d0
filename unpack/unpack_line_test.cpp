#include "unpack/unpack_line.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/line_examples.h"
#include "tests/test_support.h"

namespace packtext::unpack {
namespace {

using testing_support::bytes_of;
using testing_support::converted_and_cut;
using testing_support::expect_same_as_reference;
using testing_support::hex;
using testing_support::repeat;

TEST(UnpackLine, ExpansionPastTheCapacityLosesTheEnd) {
  lineio::BoundedLine line = lineio::line_of(repeat('a', 155) + "\xF9\x93", kLineCapacity);
  expand_pair(line, 0xF9, 156);
  EXPECT_EQ(bytes_of(line), repeat('a', 155) + " of t");
}

// Lines whose restored length is at or around 160: a filler, then two items whose growth
// decides whether anything is pushed out, in every order of the tables.
TEST(UnpackLine, FastEqualsReferenceAroundTheCapacity) {
  const std::string items[] = {"\xF9\x93", "\xFA\x9C", "\xFB\xD8", "\xFE\x94", "\xFD\xFD",
                               "\xF9\xF9", "\xFC",     "\xFE\x41", "\x97",     "zz"};
  for (int filler = 130; filler <= 160; ++filler) {
    for (const std::string& first : items) {
      for (const std::string& second : items) {
        for (int split = 0; split <= 4; ++split) {
          // The filler split in two, so the items also stand at its start and in its middle.
          const int head = filler * split / 4;
          std::string bytes = repeat('a', head);
          bytes.append(first).append(repeat('b', filler - head)).append(second);
          bytes.resize(std::min<std::size_t>(bytes.size(), kLineCapacity));
          expect_same_as_reference(codec_contract::kUnpackCodec, bytes);
        }
      }
    }
  }
}

TEST(UnpackLine, FastEqualsReferenceOnRandomLines) {
  std::mt19937 rng(20261222);
  for (int i = 0; i < 50000; ++i)
    expect_same_as_reference(codec_contract::kUnpackCodec,
                             testing_support::random_packed_line(rng, 160));
}

// As the packer's: many lines, line ends across pieces of the text, lines that stop it, and
// dsts from the least that takes a line up.
TEST(UnpackText, UnpacksEachLineAsUnpackLine) {
  std::string packed;
  while (packed.size() < 7000) packed += "\xF9\x92x\xFE\x93\r\n\xFB\xFB\xFC\r\n";
  const std::vector<testing_support::TextCase> cases = {
      {"no text", ""},
      {"a line end", "\r\n"},
      {"no line end", "\xF9\x92"},
      {"a CR last: the LF may follow", "\xF9\x92\r"},
      {"lone CR and LF", "\xF9\x92\r\xFE\x93\n\r\r\n\n\r\nx"},
      {"growth past the capacity", repeat("\xF9\x92", 40) + "\r\n" + repeat('\xF9', 100) + "\r\n" +
                                       std::string(80, '\x92') + "\r\n"},
      {"longest line taken", repeat('e', 159) + "\r\nx\r\n"},
      {"line at the capacity", "x\r\n" + repeat('e', 160) + "\r\nx\r\n"},
      {"many empty lines", repeat("\r\n", 700)},
      {"pairs across the text", packed},
  };
  testing_support::expect_texts_by_lines(codec_contract::kUnpackCodec, cases,
                                         {162, 200, 1000, 4000, 1 << 16});
}

}  // namespace
}  // namespace packtext::unpack
