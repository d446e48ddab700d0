/*
 * Checks that walking a text's lines by its marked CRs gives the same starts and lengths as
 * calling split_line again and again. One helper runs both side by side until they stop, and the
 * test feeds it fixed edge cases, then random texts, with varying capacities and marked sizes.
 */
#include "lineio/line_text.h"

#include "lineio/text_marker.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace packtext::lineio {
namespace {

using testing_support::hex;
using testing_support::repeat;

// As many bytes as the packer's marks hold.
constexpr int kMarkedBytes = 8192 + 255 + 1;

// The lines of a text that the walk finds, against those split_line finds one after another
// at the same places; both stop at the same line.
void expect_walk_as_split(const std::string& text, int capacity, int marked) {
  // The padding keeps over-reads inside the vector, and 0xFF is neither CR nor LF.
  std::vector<std::uint8_t> bytes(text.size() + kSpareBytes + 64, 0xFF);
  std::copy(text.begin(), text.end(), bytes.begin());
  const int size = static_cast<int>(text.size());
  TextMarks<kMarkedBytes> marks;
  mark_text(bytes.data(), std::min(size, marked), marks, best_vectors());
  LineWalk walk;
  start_walk(marks, walk);
  int at = 0;
  for (;;) {
    int length = 0;
    int next = 0;
    const bool split = split_line(bytes.data() + at, size - at, capacity, length, next);
    int start = -1;
    int walked = -1;
    // A line whose CR lies past the marked bytes is not the walk's to find.
    const bool in_marks = split && at + length < marked;
    ASSERT_EQ(walk_line(marks, bytes.data(), size, capacity, walk, start, walked), in_marks)
        << "at " << at << " of " << hex(text);
    if (!in_marks) return;
    ASSERT_EQ(start, at);
    ASSERT_EQ(walked, length);
    const std::string line =
        text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
    // The cast matters where char is signed: no char would then compare above 127.
    EXPECT_EQ(marked_high_where(marks, start, start + length, [](int /*p*/) { return true; }),
              std::any_of(line.begin(), line.end(),
                          [](char c) { return static_cast<std::uint8_t>(c) > 127; }))
        << hex(line);
    // split_line counts next from the line's start, the walk from the text's, so at moves on
    // before the two are compared.
    at += next;
    ASSERT_EQ(walk.next, at);
  }
}

TEST(TextMarks, WalkFindsTheLinesSplitLineFinds) {
  // The 63, 64 and 65 byte lines put CRs at 63, 129 and 196: the last bit of word 0, then words 2
  // and 3, so the walk must skip the empty word 1. At capacity 255, the 254-byte line is found and
  // the 255-byte one stops both.
  const std::string cases[] = {
      "",
      "abc",
      "abc\r",
      "abc\r\ndef\r\n",
      "abc\ndef\r\rx\r\r\n\n\r\nlast",
      "a\x80\r\n\xFF\r\nplain\r\n",
      repeat('a', 63) + "\r\n" + repeat('b', 64) + "\r\n" + repeat('c', 65) + "\r\n",
      repeat('e', 254) + "\r\n" + repeat('f', 255) + "\r\nz\r\n",
      std::string(3000, '\r'),
  };
  for (const std::string& text : cases) {
    for (const int capacity : {3, 160, 255}) {
      expect_walk_as_split(text, capacity, kMarkedBytes);
      expect_walk_as_split(text, capacity, 70);
    }
  }
  std::mt19937 rng(20261225);
  // A text has at most 60 * 90 = 5400 bytes, so it always fits the marks. Neighbouring runs of x
  // can join into a line past the capacity of 255.
  for (int i = 0; i < 300; ++i) {
    std::string text;
    const int parts = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int k = 0; k < parts; ++k) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
      text += kind < 2   ? "\r\n"
              : kind < 3 ? "\r"
              : kind < 4 ? "\n"
              : kind < 5 ? std::string(1, static_cast<char>(0x80 + kind))
                         : repeat('x', std::uniform_int_distribution<int>(0, 90)(rng));
    }
    expect_walk_as_split(text, 255, std::uniform_int_distribution<int>(1, kMarkedBytes)(rng));
  }
}

}  // namespace
}  // namespace packtext::lineio
