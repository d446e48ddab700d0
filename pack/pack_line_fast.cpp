// The fast packer. One scan of the line with an automaton over all phrases finds every
// occurrence of every phrase; the occurrences are then taken in the order in which the
// step-by-step method would replace them (table by table from 8 characters down, within a
// table by phrase number, then from the left), each unless it overlaps one already taken.
//
// That order gives the same bytes because a replacement never makes a new occurrence (pairs
// lie above 126, phrases within 32 to 126) and only removes those that overlap it: what the
// step-by-step search finds next is always the leftmost occurrence not yet overlapped.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dictionary/phrase_dictionary.h"
#include "pack/pack_line.h"

namespace pack {

namespace {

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
// At most one phrase of each length ends in a state (repeated entries are left out).
inline constexpr int kMaxOutputs = kStateCount * kTableCount;

// A transition's target, and in the top bit whether some phrase ends in that state.
inline constexpr std::uint16_t kEndsPhrase = 0x8000;

// A phrase that ends in a state: its table in the high byte, its number in the low byte.
using PhraseRef = std::uint16_t;

struct Automaton {
  std::array<std::array<std::uint16_t, kClassCount>, kStateCount> next{};
  std::array<std::uint16_t, kStateCount + 1> first_output{};
  std::array<PhraseRef, kMaxOutputs> outputs{};
  int states = 1;
};

constexpr bool repeats_an_earlier_entry(const dictionary::PhraseTable& table, int i) {
  for (int j = 0; j < i; ++j) {
    if (table.phrases[j] == table.phrases[i]) return true;
  }
  return false;
}

// Aho-Corasick over the phrase prefixes, with every failure resolved into a full transition
// table, and each state listing all phrases that are suffixes of its prefix.
constexpr Automaton make_automaton() {
  Automaton a;
  // The trie; a transition of 0 means none yet, since no edge leads back to the start.
  std::array<std::array<PhraseRef, kTableCount>, kStateCount> own{};
  std::array<std::uint8_t, kStateCount> own_count{};
  for (int t = 0; t < kTableCount; ++t) {
    const dictionary::PhraseTable& table = kPhraseDictionary[t];
    for (int i = 0; i < kPhrasesPerTable; ++i) {
      if (repeats_an_earlier_entry(table, i)) continue;
      int state = 0;
      for (char c : table.phrases[i]) {
        auto& target = a.next[state][kAlphabet.class_of[static_cast<std::uint8_t>(c)]];
        if (target == 0) target = static_cast<std::uint16_t>(a.states++);
        state = target;
      }
      own[state][own_count[state]++] = static_cast<PhraseRef>(t << 8 | (i + 1));
    }
  }

  // Breadth first, so that a state's failure is complete before the state itself.
  std::array<std::uint16_t, kStateCount> failure{};
  std::array<std::uint16_t, kStateCount> order{};
  int head = 0;
  int tail = 0;
  for (int c = 1; c < kClassCount; ++c) {
    if (a.next[0][c] != 0) order[tail++] = a.next[0][c];
  }
  while (head < tail) {
    const int state = order[head++];
    for (int c = 1; c < kClassCount; ++c) {
      const int child = a.next[state][c];
      if (child != 0) {
        failure[child] = a.next[failure[state]][c];
        order[tail++] = static_cast<std::uint16_t>(child);
      } else {
        a.next[state][c] = a.next[failure[state]][c];
      }
    }
  }

  // A state's phrases are its own and those of its failure, which comes earlier in order.
  std::array<std::array<PhraseRef, kTableCount>, kStateCount> all = own;
  std::array<std::uint8_t, kStateCount> all_count = own_count;
  for (int k = 0; k < tail; ++k) {
    const int state = order[k];
    const int fail = failure[state];
    for (int j = 0; j < all_count[fail]; ++j) all[state][all_count[state]++] = all[fail][j];
  }
  int n = 0;
  for (int state = 0; state < kStateCount; ++state) {
    a.first_output[state] = static_cast<std::uint16_t>(n);
    for (int j = 0; j < all_count[state]; ++j) a.outputs[n++] = all[state][j];
  }
  a.first_output[kStateCount] = static_cast<std::uint16_t>(n);
  for (auto& row : a.next) {
    for (auto& target : row) {
      if (all_count[target] != 0) target |= kEndsPhrase;
    }
  }
  return a;
}

inline constexpr Automaton kAutomaton = make_automaton();
static_assert(kAutomaton.states == kStateCount);

// An occurrence of a phrase: its number in the high byte, its start (from 0) in the low
// byte, so that sorting orders by number first and then from the left.
using Occurrence = std::uint16_t;

// Byte marks of the line while occurrences are taken.
inline constexpr std::uint8_t kFree = 0;
inline constexpr std::uint8_t kCovered = 0x80;  // inside a taken phrase; below: 1 + table

constexpr std::uint64_t low_bytes(int n) {
  const std::uint64_t ones = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
  return std::endian::native == std::endian::little ? ones : ~(~std::uint64_t{0} >> (8 * n));
}

bool all_free(const std::uint8_t* marks, int n) {
  std::uint64_t word = 0;
  std::memcpy(&word, marks, sizeof word);
  return (word & low_bytes(n)) == 0;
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

}  // namespace

void pack_line(lineio::BoundedLine& line) {
  double_code_bytes_fast(line);
  const int length = line.length;
  std::uint8_t* bytes = line.bytes.data();

  // Every occurrence of every phrase, by table; at most one per table ends at each byte.
  std::array<std::array<Occurrence, lineio::kMaxLineCapacity>, kTableCount> found;
  std::array<int, kTableCount> found_count{};
  int total = 0;
  std::uint16_t state = 0;
  for (int end = 0; end < length; ++end) {
    const std::uint16_t step = kAutomaton.next[state][kAlphabet.class_of[bytes[end]]];
    state = step & ~kEndsPhrase;
    if ((step & kEndsPhrase) == 0) continue;
    for (int k = kAutomaton.first_output[state]; k < kAutomaton.first_output[state + 1]; ++k) {
      const PhraseRef ref = kAutomaton.outputs[k];
      const int table = ref >> 8;
      const int start = end + 1 - (dictionary::kLongestPhrase - table);
      found[table][found_count[table]++] = static_cast<Occurrence>((ref & 0xFF) << 8 | start);
    }
    ++total;
  }
  if (total == 0) return;

  std::array<std::uint8_t, lineio::kMaxLineCapacity + 8> marks{};
  std::array<std::uint8_t, lineio::kMaxLineCapacity> number_at;
  for (int table = 0; table < kTableCount; ++table) {
    Occurrence* first = found[table].data();
    Occurrence* last = first + found_count[table];
    // Short lists, each already in order of start: an insertion sort by number is cheapest.
    for (Occurrence* p = first + 1; p < last; ++p) {
      const Occurrence key = *p;
      Occurrence* q = p;
      for (; q > first && q[-1] > key; --q) *q = q[-1];
      *q = key;
    }
    const int phrase_length = dictionary::kLongestPhrase - table;
    for (Occurrence* p = first; p < last; ++p) {
      const int start = *p & 0xFF;
      if (!all_free(&marks[start], phrase_length)) continue;
      marks[start] = static_cast<std::uint8_t>(1 + table);
      number_at[start] = static_cast<std::uint8_t>(*p >> 8);
      std::memset(&marks[start + 1], kCovered, phrase_length - 1);
    }
  }

  // Pairs are shorter than their phrases, so the line is rewritten in place.
  int to = 0;
  for (int from = 0; from < length;) {
    const std::uint8_t mark = marks[from];
    if (mark == kFree) {
      bytes[to++] = bytes[from++];
    } else {
      const int table = mark - 1;
      bytes[to++] = static_cast<std::uint8_t>(dictionary::kFirstCodeByte + table);
      bytes[to++] = dictionary::index_byte(number_at[from]);
      from += dictionary::kLongestPhrase - table;
    }
  }
  line.length = static_cast<std::uint8_t>(to);
}

}  // namespace pack
