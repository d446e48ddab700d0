#include "pack/pack_line.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/line_examples.h"
#include "tests/test_support.h"

namespace pack {
namespace {

using testing_support::bytes_of;
using testing_support::hex;
using testing_support::repeat;

std::string packed(const std::string& text, void (*method)(lineio::BoundedLine&)) {
  lineio::BoundedLine line = lineio::line_of(text, kLineCapacity);
  method(line);
  return bytes_of(line);
}

struct Method {
  const char* name;
  void (*pack)(lineio::BoundedLine&);
};
void pack_through_bytes(lineio::BoundedLine& line) {
  testing_support::run_through_bytes(pack_bytes, kLineCapacity + 8, line);
}

const Method kMethods[] = {
    {"fast", pack_line}, {"bytes", pack_through_bytes}, {"literal", pack_line_literal}};

TEST(PackLine, DocumentedExamples) {
  for (const Method& method : kMethods) {
    for (const auto& example : testing_support::pack_examples()) {
      EXPECT_EQ(hex(packed(example.input, method.pack)), hex(example.expected))
          << method.name << ": " << example.name;
    }
  }
}

void expect_same_as_literal(const std::string& text) {
  const std::string literal = hex(packed(text, pack_line_literal));
  ASSERT_EQ(hex(packed(text, pack_line)), literal) << "text: " << hex(text);
  ASSERT_EQ(hex(packed(text, pack_through_bytes)), literal) << "text: " << hex(text);
}

// Full and nearly full lines whose last bytes are code bytes or the ends of phrases: where
// doubling meets the capacity and pushes bytes, copies or phrases out.
TEST(PackLine, FastEqualsLiteralAtTheCapacity) {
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
        expect_same_as_literal(text);
      }
    }
  }
}

TEST(PackLine, FastEqualsLiteralOnCodeBytesBeforeTheEnd) {
  // One or two code bytes anywhere in a full line of a phrase-rich filler.
  std::string filler;
  while (filler.size() < 255) filler += " of the structure";
  filler.resize(255);
  for (int first = 0; first < 255; ++first) {
    for (int second : {-1, 254, 200, 160}) {
      std::string text = filler;
      text[static_cast<std::size_t>(first)] = '\xFB';
      if (second >= 0) text[static_cast<std::size_t>(second)] = '\xF9';
      expect_same_as_literal(text);
    }
  }
}

TEST(PackLine, FastEqualsLiteralOnRandomLines) {
  std::mt19937 rng(20261222);
  for (int i = 0; i < 20000; ++i) {
    expect_same_as_literal(testing_support::random_text_line(rng, i % 4 == 0 ? 255 : 80));
  }
}

}  // namespace
}  // namespace pack
