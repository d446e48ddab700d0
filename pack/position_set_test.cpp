/*
 * Checks PositionSet where its words meet and at both ends of the set, the places where shifts,
 * borrows and runs need bits of a neighbouring word. Each test walks a table of cases written as
 * lists of positions: set_of builds the sets, the operation runs, and its result is compared with
 * the expected value. Results that are sets come back through positions_of in ascending order, so
 * their expected lists must ascend too.
 */
#include "pack/position_set.h"

#include <vector>

#include <gtest/gtest.h>

namespace pack {
namespace {

// Three words: every case can cross two word edges and reach the top of the set.
using Set = PositionSet<3>;

Set set_of(const std::vector<int>& positions) {
  Set s;
  for (int p : positions) s.add(p);
  return s;
}

std::vector<int> positions_of(const Set& s) {
  std::vector<int> positions;
  for (int p = 0; p < 64 * 3; ++p) {
    // Reading through run_at makes the shift, subtraction and reach tests depend on it;
    // RunAtWordEdges checks it against plain numbers.
    if (s.run_at(p, 1) != 0) positions.push_back(p);
  }
  return positions;
}

// Both ends are included, and a last below first gives an empty list.
std::vector<int> range(int first, int last) {
  std::vector<int> positions;
  for (int p = first; p <= last; ++p) positions.push_back(p);
  return positions;
}

// Appends without sorting or merging, so an expected list needs its lower range first and no
// overlap.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PositionSet, ShiftsCarryAcrossWords) {
  struct Case {
    const char* name;
    std::vector<int> set;
    bool up;
    int n;
    std::vector<int> expected;
  };
  // Each n stays within 1 to 63: at 0 the carry would shift a word by 64, which is undefined.
  const Case cases[] = {
      {"up by one over the first edge", {62, 63}, true, 1, {63, 64}},
      {"up by 63 into the next word", {1, 64}, true, 63, {64, 127}},
      {"up over both edges at once", {63, 127}, true, 1, {64, 128}},
      {"up past the top is dropped", {185, 191}, true, 6, {191}},
      {"down by one over the first edge", {64, 65}, false, 1, {63, 64}},
      {"down by 63 into the word before", {63, 128}, false, 63, {0, 65}},
      {"down past the bottom is dropped", {0, 5}, false, 5, {0}},
  };
  for (const Case& c : cases) {
    const Set s = set_of(c.set);
    EXPECT_EQ(positions_of(c.up ? s.up(c.n) : s.down(c.n)), c.expected) << c.name;
  }
}

// The packer takes the bytes from each chosen first byte to its last as (lasts up 1) minus
// firsts: a borrow must run through every word a stretch covers.
TEST(PositionSet, SubtractionBorrowsAcrossWords) {
  struct Case {
    const char* name;
    std::vector<int> a;
    std::vector<int> b;
    std::vector<int> expected;
  };
  // For {151} minus {10}, word 0 yields bits 10 to 63 and borrows, the empty word 1 becomes all
  // ones and borrows on, and word 2 turns bit 23 into bits 0 to 22, positions 128 to 150.
  const Case cases[] = {
      {"within a word", {11}, {5}, range(5, 10)},
      {"ending at the first edge", {64}, {60}, range(60, 63)},
      {"starting at the first edge", {70}, {64}, range(64, 69)},
      {"over one edge", {71}, {60}, range(60, 70)},
      {"through a whole word", {151}, {10}, range(10, 150)},
      {"from the bottom to the top word", {191}, {0}, range(0, 190)},
      {"two stretches, one over an edge", {11, 71}, {5, 60}, range(5, 10) + range(60, 70)},
      {"stretches on both sides of an edge", {64, 70}, {62, 64}, range(62, 69)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(positions_of(set_of(c.a) - set_of(c.b)), c.expected) << c.name;
  }
}

TEST(PositionSet, RunAtWordEdges) {
  struct Case {
    const char* name;
    std::vector<int> set;
    int p;
    int n;
    unsigned expected;
  };
  // From 60, word 0 gives bits 0 and 3, and word 1 shifted up by 4 gives bits 4 and 7. A run from
  // 64 must skip that second step, whose shift would be 64.
  const Case cases[] = {
      {"within a word", {3, 5, 9}, 3, 3, 0b101},
      {"over the first edge", {60, 63, 64, 67}, 60, 8, 0b10011001},
      {"at the start of a word", {63, 64, 66, 129}, 64, 3, 0b101},
      {"the last position of a word", {63, 64}, 63, 1, 0b1},
      {"over the second edge", {127, 128}, 126, 4, 0b0110},
      {"at the end of the last word", {186, 191}, 186, 6, 0b100001},
      {"positions past the run left out", {10, 11, 12}, 10, 2, 0b11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set_of(c.set).run_at(c.p, c.n), c.expected) << c.name;
  }
}

TEST(PositionSet, SingleCountsPositionsInEveryWord) {
  struct Case {
    const char* name;
    std::vector<int> set;
    bool expected;
  };
  // The empty set and {63, 64} have no word with two bits, so the count of nonzero words must
  // reject them.
  const Case cases[] = {
      {"empty", {}, false},
      {"one in the first word", {0}, true},
      {"one in the last word", {191}, true},
      {"two in one word", {70, 71}, false},
      {"one in each of two words", {63, 64}, false},
      {"one in the first and last words", {0, 191}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set_of(c.set).single(), c.expected) << c.name;
    EXPECT_EQ(set_of(c.set).empty(), c.set.empty()) << c.name;
  }
}

TEST(PositionSet, ReachSpansWordEdges) {
  struct Case {
    const char* name;
    std::vector<int> set;
    bool back;
    std::vector<int> expected;
  };
  // Seven positions, the reach of the longest phrase.
  const Case cases[] = {
      {"back over the first edge", {66}, true, range(59, 66)},
      {"back from the bottom", {3}, true, range(0, 3)},
      {"ahead over the second edge", {125}, false, range(125, 132)},
      {"ahead past the top", {188}, false, range(188, 191)},
      {"overlapping reaches merge", {64, 70}, true, range(57, 70)},
  };
  for (const Case& c : cases) {
    const Set s = set_of(c.set);
    // The reach of 7 builds up by shifts of 1, 2 and 4: back from 66 it covers 65 to 66, then 63
    // to 66, then 59 to 66.
    EXPECT_EQ(positions_of(c.back ? reach_back<7>(s) : reach_ahead<7>(s)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace pack
