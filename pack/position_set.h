// Sets of positions of a line, W words of 64 bits: the packer tests a phrase table's
// occurrences against the bytes already taken, and takes them, a word of 64 positions at a
// time. W is fixed for each length class of lines, so that a set stays in registers.

#ifndef PACK_POSITION_SET_H_
#define PACK_POSITION_SET_H_

#include <array>
#include <cstdint>

namespace pack {

// Positions of a line of up to 64 * W bytes, position p (from 0) as bit p % 64 of word p / 64.
template <int W>
struct PositionSet {
  std::array<std::uint64_t, W> word{};

  friend PositionSet operator|(PositionSet a, const PositionSet& b) {
    for (int w = 0; w < W; ++w) a.word[w] |= b.word[w];
    return a;
  }
  friend PositionSet operator&(PositionSet a, const PositionSet& b) {
    for (int w = 0; w < W; ++w) a.word[w] &= b.word[w];
    return a;
  }
  friend PositionSet operator~(PositionSet a) {
    for (int w = 0; w < W; ++w) a.word[w] = ~a.word[w];
    return a;
  }
  // Position s holds what position s + n held (n from 1 to 63).
  PositionSet down(int n) const {
    PositionSet r;
    for (int w = 0; w < W; ++w) {
      r.word[w] = word[w] >> n;
      if (w + 1 < W) r.word[w] |= word[w + 1] << (64 - n);
    }
    return r;
  }
  // Position s + n holds what position s held (n from 1 to 63).
  PositionSet up(int n) const {
    PositionSet r;
    for (int w = 0; w < W; ++w) {
      r.word[w] = word[w] << n;
      if (w > 0) r.word[w] |= word[w - 1] >> (64 - n);
    }
    return r;
  }
  bool empty() const {
    std::uint64_t any = 0;
    for (int w = 0; w < W; ++w) any |= word[w];
    return any == 0;
  }
  void add(int p) { word[p / 64] |= std::uint64_t{1} << (p % 64); }
  // Whether the set holds exactly one position.
  bool single() const {
    int words = 0;
    bool one = true;
    for (int w = 0; w < W; ++w) {
      words += word[w] != 0;
      one = one && (word[w] & (word[w] - 1)) == 0;
    }
    return one && words == 1;
  }
  // The set as a number of 64 * W bits, modulo 2 to that power: positions are its bits.
  friend PositionSet operator-(PositionSet a, const PositionSet& b) {
    std::uint64_t borrow = 0;
    for (int w = 0; w < W; ++w) {
      const std::uint64_t d = a.word[w] - b.word[w];
      const std::uint64_t next = (a.word[w] < b.word[w]) | (d < borrow);
      a.word[w] = d - borrow;
      borrow = next;
    }
    return a;
  }
  // The n positions from p on, as the low bits of a number (n below 32).
  unsigned run_at(int p, int n) const {
    std::uint64_t v = word[p / 64] >> (p % 64);
    if (p / 64 + 1 < W && p % 64 != 0) v |= word[p / 64 + 1] << (64 - p % 64);
    return static_cast<unsigned>(v & ((1u << n) - 1));
  }
};

// Positions s for which one of s ... s + M is in a, and for which one of s - M ... s is;
// in steps that double the reach.
// Always inlined: each is a few shifts, and a call would take the sets out of registers.
template <int M, int W>
[[gnu::always_inline]] inline PositionSet<W> reach_back(PositionSet<W> a) {
  if constexpr (M > 0) {
    constexpr int kHalf = M / 2;
    a = reach_back<kHalf>(a);
    a = a | a.down(M - kHalf);
  }
  return a;
}

template <int M, int W>
[[gnu::always_inline]] inline PositionSet<W> reach_ahead(PositionSet<W> a) {
  if constexpr (M > 0) {
    constexpr int kHalf = M / 2;
    a = reach_ahead<kHalf>(a);
    a = a | a.up(M - kHalf);
  }
  return a;
}

}  // namespace pack

#endif  // PACK_POSITION_SET_H_
