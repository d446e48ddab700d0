/*
 * Pins the edges of the bounded line operations: positions outside the line, counts that are
 * negative or too large, and cuts at the capacity. Most tests run a table of cases, each on newly
 * built lines, and compare the whole resulting byte string. The tables hold positions and counts
 * as int, narrowed to Position at the call.
 */
#include "lineio/bounded_line.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace packtext::lineio {
namespace {

using testing_support::bytes_of;
using testing_support::repeat;

TEST(BoundedLine, Find) {
  struct Case {
    std::string needle;
    std::string line;
    int expected;
  };
  // Overlapping matches give the first, so "aa" in "aaa" is at 1. The last case passes explicit
  // sizes because a string built from a bare literal would stop at the zero byte.
  const Case cases[] = {
      {"", "abc", 0},
      {"abcd", "abc", 0},
      {"aa", "aaa", 1},
      {"c", "abcc", 3},
      {"abc", "abc", 1},
      {"bc", "abc", 2},
      {"x", "", 0},
      {"", "", 0},
      {"A", "a", 0},
      {"ab", "aab", 2},
      {std::string("\0b", 2), std::string("a\0b", 3), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(line_of(c.needle), line_of(c.line)), c.expected)
        << "'" << c.needle << "' in '" << c.line << "'";
  }
}

TEST(BoundedLine, DeleteAt) {
  struct Case {
    int pos;
    int count;
    std::string expected;
  };
  // Position 7 passes the range check but has an empty tail, while 256 returns early. A count of
  // 300 is limited to 255, so the tail would start at 257 and only "a" stays.
  const Case cases[] = {
      {0, 2, "abcdef"},  {7, 1, "abcdef"},   {2, 0, "abcdef"}, {2, -1, "abcdef"},
      {-3, 2, "abcdef"}, {256, 1, "abcdef"}, {5, 10, "abcd"},  {2, 300, "a"},
      {1, 1, "bcdef"},   {6, 1, "abcde"},    {3, 2, "abef"},   {1, 255, ""},
  };
  for (const Case& c : cases) {
    BoundedLine line = line_of("abcdef");
    delete_at(line, static_cast<Position>(c.pos), static_cast<Position>(c.count));
    EXPECT_EQ(bytes_of(line), c.expected) << "position " << c.pos << " count " << c.count;
  }
  BoundedLine full = line_of(repeat('z', 255));
  delete_at(full, 256, 1);
  EXPECT_EQ(full.length, 255);
}

TEST(BoundedLine, InsertAt) {
  struct Case {
    std::string line;
    int capacity;
    int pos;
    std::string expected;
  };
  // At position 5 of a full "abcd" the head takes all four places, leaving none for XY. With
  // capacity 2, "abc" is already cut to "ab" before the insert.
  const Case cases[] = {
      {"abc", 255, 0, "XYabc"}, {"abc", 255, -5, "XYabc"}, {"abc", 255, 1, "XYabc"},
      {"abc", 255, 2, "aXYbc"}, {"abc", 255, 4, "abcXY"},  {"abc", 255, 9, "abcXY"},
      {"abc", 4, 2, "aXYb"},    {"abcd", 4, 4, "abcX"},    {"abcd", 4, 5, "abcd"},
      {"abc", 4, 4, "abcX"},    {"", 1, 1, "X"},           {"abc", 2, 1, "XY"},
  };
  for (const Case& c : cases) {
    BoundedLine line = lineio::line_of(c.line, c.capacity);
    insert_at(line_of("XY"), line, static_cast<Position>(c.pos));
    EXPECT_EQ(bytes_of(line), c.expected)
        << "'" << c.line << "' capacity " << c.capacity << " position " << c.pos;
    // The insert replaces the whole struct, so the capacity has to be carried over to the new
    // line.
    EXPECT_EQ(line.capacity, c.capacity);
  }
}

TEST(BoundedLine, InsertIntoAFullLinePushesItsLastBytesOut) {
  BoundedLine line = line_of(repeat('a', 254) + "b");
  // Position 255 is before the final b: 254 bytes of head and the X fill the line, and b drops
  // out.
  insert_at(line_of("X"), line, 255);
  EXPECT_EQ(bytes_of(line), repeat('a', 254) + "X");
  // Position 256 is past the end, so the head alone fills the line and Y is lost.
  insert_at(line_of("Y"), line, 256);
  EXPECT_EQ(bytes_of(line), repeat('a', 254) + "X");
}

TEST(BoundedLine, Copy) {
  struct Case {
    int pos;
    int count;
    std::string expected;
  };
  // Raising position -7 to 1 does not shorten the count, so one byte is still copied.
  const Case cases[] = {
      {0, 2, "ab"}, {3, 1, "c"},   {2, 9, "bc"}, {4, 1, ""},      {3, -1, ""},
      {-7, 1, "a"}, {1, 3, "abc"}, {1, 0, ""},   {1, 255, "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes_of(copy(line_of("abc"), static_cast<Position>(c.pos),
                            static_cast<Position>(c.count))),
              c.expected)
        << "position " << c.pos << " count " << c.count;
  }
}

TEST(BoundedLine, ConcatCutsAt255) {
  // 200 + 100 would be 300, so 55 of the second line's bytes fit.
  const BoundedLine joined = concat(line_of(repeat('a', 200)), line_of(repeat('b', 100)));
  EXPECT_EQ(bytes_of(joined), repeat('a', 200) + repeat('b', 55));
  EXPECT_EQ(bytes_of(concat(from_byte(250), from_byte(146))), "\xFA\x92");
}

TEST(BoundedLine, AssignCutsAtTheDestinationsCapacity) {
  BoundedLine pair{.capacity = 2};
  assign(pair, line_of("abcde"));
  EXPECT_EQ(bytes_of(pair), "ab");
  // A shorter value must also reset the length, or the old second byte would still count.
  assign(pair, line_of("z"));
  EXPECT_EQ(bytes_of(pair), "z");
  BoundedLine same = line_of("hello");
  assign(same, same);
  EXPECT_EQ(bytes_of(same), "hello");
}

TEST(BoundedLine, FromByteHoldsAnyByte) {
  // Zero, CR and Ctrl-Z are plain data at this level, though the last two have a meaning in a text
  // file.
  for (int b : {0, 13, 26, 255}) {
    EXPECT_EQ(bytes_of(from_byte(static_cast<std::uint8_t>(b))),
              std::string(1, static_cast<char>(b)));
  }
}

}  // namespace
}  // namespace packtext::lineio
