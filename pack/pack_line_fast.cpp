// The fast packer. One scan of the line with an automaton over all phrases finds every
// occurrence of every phrase; the occurrences are then taken in the order in which the
// step-by-step method would replace them (table by table from 8 characters down, within a
// table by phrase number, then from the left), each unless it overlaps one already taken.
//
// That order gives the same bytes because a replacement never makes a new occurrence (pairs
// lie above 126, phrases within 32 to 126) and only removes those that overlap it: what the
// step-by-step search finds next is always the leftmost occurrence not yet overlapped.
//
// Positions of the line are bits of a LineBits set, so that a table's occurrences are tested
// against the bytes already taken, and taken, a word of 64 positions at a time. Only where
// two free occurrences of one table overlap does the order of phrase numbers come into it.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dictionary/phrase_dictionary.h"
#include "pack/pack_line.h"

namespace pack {

namespace {

using dictionary::kLongestPhrase;
using dictionary::kPhraseDictionary;
using dictionary::kPhrasesPerTable;
using dictionary::kTableCount;

// Bytes that occur in some phrase get a class of their own; every other byte is class 0 and
// takes the automaton back to its start.
struct Alphabet {
  std::array<std::uint8_t, 256> class_of{};
  int size = 1;
};

constexpr Alphabet make_alphabet() {
  Alphabet alphabet;
  for (const dictionary::PhraseTable& table : kPhraseDictionary) {
    for (std::string_view text : table.phrases) {
      for (char c : text) {
        auto& cls = alphabet.class_of[static_cast<std::uint8_t>(c)];
        if (cls == 0) cls = static_cast<std::uint8_t>(alphabet.size++);
      }
    }
  }
  return alphabet;
}

inline constexpr Alphabet kAlphabet = make_alphabet();
inline constexpr int kClassCount = kAlphabet.size;

// One state for each distinct prefix of a phrase, and the start.
inline constexpr int kStateCount = 1224;

// A state is a row of the automaton: its transitions by class, then a mask of the tables
// that have a phrase ending in this state, then the numbers of those phrases, two to a slot.
// Transitions hold the offset of their target row, so the scan needs no multiplication.
inline constexpr int kMaskSlot = kClassCount;
inline constexpr int kNumberSlot = kClassCount + 1;
inline constexpr int kRowSize = kClassCount + 1 + kTableCount / 2;

struct Automaton {
  std::array<std::uint16_t, kStateCount * kRowSize> rows{};
  int states = 1;
};

constexpr bool repeats_an_earlier_entry(const dictionary::PhraseTable& table, int i) {
  for (int j = 0; j < i; ++j) {
    if (table.phrases[j] == table.phrases[i]) return true;
  }
  return false;
}

// Aho-Corasick over the phrase prefixes, with every failure resolved into a full transition
// table, and each state knowing all phrases that are suffixes of its prefix (at most one of
// each length; repeated entries are left out, since the earlier copy always wins).
constexpr Automaton make_automaton() {
  Automaton a;
  // The trie; a transition of 0 means none yet, since no edge leads back to the start.
  std::array<std::array<std::uint16_t, kClassCount>, kStateCount> next{};
  std::array<std::array<std::uint8_t, kTableCount>, kStateCount> number{};
  for (int t = 0; t < kTableCount; ++t) {
    const dictionary::PhraseTable& table = kPhraseDictionary[t];
    for (int i = 0; i < kPhrasesPerTable; ++i) {
      if (repeats_an_earlier_entry(table, i)) continue;
      int state = 0;
      for (char c : table.phrases[i]) {
        auto& target = next[state][kAlphabet.class_of[static_cast<std::uint8_t>(c)]];
        if (target == 0) target = static_cast<std::uint16_t>(a.states++);
        state = target;
      }
      number[state][t] = static_cast<std::uint8_t>(i + 1);
    }
  }

  // Breadth first, so that a state's failure is complete before the state itself; a
  // state's phrases are its own and those of its failure.
  std::array<std::uint16_t, kStateCount> failure{};
  std::array<std::uint16_t, kStateCount> order{};
  int head = 0;
  int tail = 0;
  for (int c = 1; c < kClassCount; ++c) {
    if (next[0][c] != 0) order[tail++] = next[0][c];
  }
  while (head < tail) {
    const int state = order[head++];
    for (int t = 0; t < kTableCount; ++t) {
      if (number[state][t] == 0) number[state][t] = number[failure[state]][t];
    }
    for (int c = 1; c < kClassCount; ++c) {
      const int child = next[state][c];
      if (child != 0) {
        failure[child] = next[failure[state]][c];
        order[tail++] = static_cast<std::uint16_t>(child);
      } else {
        next[state][c] = next[failure[state]][c];
      }
    }
  }

  for (int state = 0; state < kStateCount; ++state) {
    std::uint16_t* row = &a.rows[static_cast<std::size_t>(state * kRowSize)];
    for (int c = 0; c < kClassCount; ++c)
      row[c] = static_cast<std::uint16_t>(next[state][c] * kRowSize);
    for (int t = 0; t < kTableCount; ++t) {
      if (number[state][t] != 0)
        row[kMaskSlot] = static_cast<std::uint16_t>(row[kMaskSlot] | 1 << t);
      row[kNumberSlot + t / 2] =
          static_cast<std::uint16_t>(row[kNumberSlot + t / 2] | number[state][t] << (8 * (t % 2)));
    }
  }
  return a;
}

inline constexpr Automaton kAutomaton = make_automaton();
static_assert(kAutomaton.states == kStateCount);
static_assert(kStateCount * kRowSize <= 0x10000, "row offsets must fit 16 bits");

// The number of the phrase of a table that ends in the state of a row.
int number_at(int row, int table) {
  return kAutomaton.rows[static_cast<std::size_t>(row + kNumberSlot + table / 2)] >>
             (8 * (table % 2)) &
         0xFF;
}

// A set of positions of a line of up to 64 * W bytes, position p (from 0) as bit p % 64 of
// word p / 64. W is fixed for each length class of lines, so that all of it stays in
// registers.
template <std::size_t W>
using LineBits = std::array<std::uint64_t, W>;

template <std::size_t W>
LineBits<W> shifted_down(const LineBits<W>& a, int n) {
  LineBits<W> r;
  for (int w = 0; w < static_cast<int>(W); ++w) {
    r[w] = a[w] >> n;
    if (w + 1 < static_cast<int>(W)) r[w] |= a[w + 1] << (64 - n);
  }
  return r;
}

template <std::size_t W>
LineBits<W> shifted_up(const LineBits<W>& a, int n) {
  LineBits<W> r;
  for (int w = 0; w < static_cast<int>(W); ++w) {
    r[w] = a[w] << n;
    if (w > 0) r[w] |= a[w - 1] >> (64 - n);
  }
  return r;
}

template <std::size_t W>
bool empty(const LineBits<W>& a) {
  std::uint64_t any = 0;
  for (int w = 0; w < static_cast<int>(W); ++w) any |= a[w];
  return any == 0;
}

template <std::size_t W>
bool has(const LineBits<W>& a, int p) {
  return (a[p / 64] >> (p % 64) & 1) != 0;
}

// Positions s for which one of s + 1 ... s + n - 1 is in a (n from 1 to 8).
template <std::size_t W>
LineBits<W> any_of_next(const LineBits<W>& a, int n) {
  LineBits<W> r{};
  for (int k = 1; k < n; ++k) {
    const LineBits<W> s = shifted_down(a, k);
    for (int w = 0; w < static_cast<int>(W); ++w) r[w] |= s[w];
  }
  return r;
}

// Positions s ... s + n - 1 for every s in a.
template <std::size_t W>
LineBits<W> spread(const LineBits<W>& a, int n) {
  LineBits<W> r = a;
  for (int k = 1; k < n; ++k) {
    const LineBits<W> s = shifted_up(a, k);
    for (int w = 0; w < static_cast<int>(W); ++w) r[w] |= s[w];
  }
  return r;
}

// Doubling without a cut: every code byte gets its copy, the line growing from the end.
void double_in_place(lineio::BoundedLine& line, int code_bytes) {
  int from = line.length;
  int to = line.length + code_bytes;
  line.length = static_cast<std::uint8_t>(to);
  while (from > 0) {
    const std::uint8_t b = line.bytes[--from];
    line.bytes[--to] = b;
    if (dictionary::is_code_byte(b)) line.bytes[--to] = b;
  }
}

void double_code_bytes_fast(lineio::BoundedLine& line) {
  int code_bytes = 0;
  for (int i = 0; i < line.length; ++i) code_bytes += dictionary::is_code_byte(line.bytes[i]);
  if (code_bytes == 0) return;
  if (line.length + code_bytes <= line.capacity) {
    double_in_place(line, code_bytes);
  } else {
    double_code_bytes(line);  // the cut at the capacity depends on the order of the passes
  }
}

constexpr std::uint64_t byte_swapped(std::uint64_t x) {
  std::uint64_t r = 0;
  for (int k = 0; k < 8; ++k) r |= (x >> (8 * k) & 0xFF) << (8 * (7 - k));
  return r;
}

// An occurrence to be ordered: its phrase number in the high byte, its start in the low.
using Occurrence = std::uint16_t;

// The state after a byte depends on the last 8 bytes only, the longest phrase; so a scan
// that starts 7 bytes early reaches the right state, and a long line is scanned as pieces
// at once, whose steps do not wait for each other.
inline constexpr int kWarmUp = kLongestPhrase - 1;

struct Scanner {
  const std::uint8_t* bytes;
  std::uint16_t* row_at;
  std::uint8_t* mask_at;

  std::size_t step(std::size_t row, int p) const {
    return kAutomaton.rows[row + kAlphabet.class_of[bytes[p]]];
  }
  std::size_t record(std::size_t row, int p) const {
    row = step(row, p);
    row_at[p] = static_cast<std::uint16_t>(row);
    mask_at[p] = static_cast<std::uint8_t>(kAutomaton.rows[row + kMaskSlot]);
    return row;
  }
  // The row at position p, reached from 7 bytes before it.
  std::size_t warm_up(int p) const {
    std::size_t row = 0;
    for (int q = std::max(0, p - kWarmUp); q < p; ++q) row = step(row, q);
    return row;
  }
};

// Scans [0, length) as two pieces at once.
void scan_two(const Scanner& s, int length) {
  const int half = length / 2;
  std::size_t a = 0;
  std::size_t b = s.warm_up(half);
  for (int k = 0; k < half; ++k) {
    a = s.record(a, k);
    b = s.record(b, half + k);
  }
  if (length % 2 != 0) s.record(b, length - 1);
}

// Scans [0, length) as four pieces at once.
void scan_four(const Scanner& s, int length) {
  const int quarter = length / 4;
  std::size_t a = 0;
  std::size_t b = s.warm_up(quarter);
  std::size_t c = s.warm_up(2 * quarter);
  std::size_t d = s.warm_up(3 * quarter);
  for (int k = 0; k < quarter; ++k) {
    a = s.record(a, k);
    b = s.record(b, quarter + k);
    c = s.record(c, 2 * quarter + k);
    d = s.record(d, 3 * quarter + k);
  }
  for (int p = 4 * quarter; p < length; ++p) d = s.record(d, p);
}

// Packs a line of at most 64 * W bytes, after doubling.
template <std::size_t W>
void replace_phrases(lineio::BoundedLine& line) {
  const int length = line.length;
  std::uint8_t* bytes = line.bytes.data();

  // The row of the automaton at each byte, and the tables with a phrase ending there.
  std::array<std::uint16_t, 64 * W> row_at;
  std::array<std::uint8_t, 64 * W> mask_at;
  const Scanner scanner{bytes, row_at.data(), mask_at.data()};
  if (length < 32) {
    std::size_t row = 0;
    for (int p = 0; p < length; ++p) row = scanner.record(row, p);
  } else if (length < 96) {
    scan_two(scanner, length);
  } else {
    scan_four(scanner, length);
  }
  std::fill(mask_at.begin() + length, mask_at.begin() + (length + 7) / 8 * 8, 0);

  // Each table's bit of eight masks at a time, gathered into eight bits of its set.
  std::array<LineBits<W>, kTableCount> ends{};
  for (int g = 0; g < (length + 7) / 8; ++g) {
    std::uint64_t masks = 0;
    std::memcpy(&masks, &mask_at[8 * g], sizeof masks);
    if (std::endian::native == std::endian::big) masks = byte_swapped(masks);
    for (int t = 0; t < kTableCount; ++t) {
      const std::uint64_t bits = ((masks >> t) & 0x0101010101010101) * 0x0102040810204080 >> 56;
      ends[t][g / 8] |= bits << (8 * (g % 8));
    }
  }

  LineBits<W> taken{};                            // bytes inside a chosen phrase
  std::array<LineBits<W>, kTableCount> chosen{};  // starts of chosen phrases, by table
  for (int t = 0; t < kTableCount; ++t) {
    const int n = kLongestPhrase - t;
    const LineBits<W> starts = shifted_down(ends[t], n - 1);
    const LineBits<W> taken_ahead = any_of_next(taken, n);
    LineBits<W> free;
    for (int w = 0; w < static_cast<int>(W); ++w)
      free[w] = starts[w] & ~(taken[w] | taken_ahead[w]);
    if (empty(free)) continue;

    // A free occurrence that overlaps no other free one of its table is chosen whatever the
    // order; the others compete by phrase number, then from the left.
    const LineBits<W> right = any_of_next(free, n);
    const LineBits<W> left = shifted_up(spread(free, n - 1), 1);
    LineBits<W> alone;
    LineBits<W> rivals;
    for (int w = 0; w < static_cast<int>(W); ++w) {
      rivals[w] = free[w] & (right[w] | left[w]);
      alone[w] = free[w] & ~rivals[w];
    }
    const LineBits<W> alone_bytes = spread(alone, n);
    for (int w = 0; w < static_cast<int>(W); ++w) {
      chosen[t][w] = alone[w];
      taken[w] |= alone_bytes[w];
    }
    if (empty(rivals)) continue;

    std::array<Occurrence, 64 * W> contest;
    int count = 0;
    for (int w = 0; w < static_cast<int>(W); ++w) {
      for (std::uint64_t bits = rivals[w]; bits != 0; bits &= bits - 1) {
        const int start = w * 64 + std::countr_zero(bits);
        contest[count++] =
            static_cast<Occurrence>(number_at(row_at[start + n - 1], t) << 8 | start);
      }
    }
    std::sort(contest.begin(), contest.begin() + count);
    for (int k = 0; k < count; ++k) {
      const int start = contest[k] & 0xFF;
      bool clear = true;
      for (int p = start; p < start + n; ++p) clear = clear && !has(taken, p);
      if (!clear) continue;
      chosen[t][start / 64] |= std::uint64_t{1} << (start % 64);
      for (int p = start; p < start + n; ++p) taken[p / 64] |= std::uint64_t{1} << (p % 64);
    }
  }

  // Pairs are shorter than their phrases, so the line is rewritten in place.
  LineBits<W> any_start{};
  for (int t = 0; t < kTableCount; ++t) {
    for (int w = 0; w < static_cast<int>(W); ++w) any_start[w] |= chosen[t][w];
  }
  if (empty(any_start)) return;
  int to = 0;
  int from = 0;
  for (int w = 0; w < static_cast<int>(W); ++w) {
    for (std::uint64_t bits = any_start[w]; bits != 0; bits &= bits - 1) {
      const int start = w * 64 + std::countr_zero(bits);
      std::memmove(bytes + to, bytes + from, static_cast<std::size_t>(start - from));
      to += start - from;
      int t = 0;
      while (!has(chosen[t], start)) ++t;
      const int n = kLongestPhrase - t;
      bytes[to++] = static_cast<std::uint8_t>(dictionary::kFirstCodeByte + t);
      bytes[to++] = dictionary::index_byte(number_at(row_at[start + n - 1], t));
      from = start + n;
    }
  }
  std::memmove(bytes + to, bytes + from, static_cast<std::size_t>(length - from));
  line.length = static_cast<std::uint8_t>(to + length - from);
}

}  // namespace

void pack_line(lineio::BoundedLine& line) {
  double_code_bytes_fast(line);
  const int length = line.length;
  if (length <= 64) {
    if (length >= dictionary::kShortestPhrase) replace_phrases<1>(line);
  } else if (length <= 128) {
    replace_phrases<2>(line);
  } else if (length <= 192) {
    replace_phrases<3>(line);
  } else {
    replace_phrases<4>(line);
  }
}

}  // namespace pack
