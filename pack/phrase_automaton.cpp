// Builds the packer's Aho-Corasick automaton at compile time: the trie of the phrases, the
// failure links resolved breadth first into full transitions, then the rows placed at state
// offsets whose low six bits are each state's mask of phrase tables.
//
// This file alone pays for the evaluation; clang needs a larger budget of constexpr steps
// for it (CMakeLists.txt).

#include "pack/phrase_automaton.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "dictionary/phrase_dictionary.h"

namespace packtext::pack {

namespace {

using dictionary::kPhraseDictionary;
using dictionary::kPhrasesPerTable;
using dictionary::kTableCount;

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

constexpr Alphabet kAlphabet = make_alphabet();
static_assert(kAlphabet.size == kClassCount);

constexpr bool classes_lie_in_their_rows() {
  for (int b = 0; b < 256; ++b) {
    bool listed = false;
    for (const int row : kClassRows) listed = listed || b / 16 == row;
    if (kAlphabet.class_of[static_cast<std::size_t>(b)] != 0 && !listed) return false;
  }
  return true;
}
static_assert(classes_lie_in_their_rows());

// One state for each distinct prefix of a phrase, and the start.
constexpr int kStateCount = 1224;

constexpr int kRowSize = kClassCount + kTableCount / 2;

// The states numbered as the trie makes them, before rows are placed: their transitions by
// class, and the number of the phrase of each table that ends in them (0 for none).
struct Transitions {
  std::array<std::array<std::uint16_t, kClassCount>, kStateCount> next{};
  std::array<std::array<std::uint8_t, kTableCount>, kStateCount> number{};
  int states = 1;
};

// Every failure is resolved into a full transition table, and each state knows all phrases
// that are suffixes of its prefix (at most one of each length; repeated entries are left out,
// since the earlier copy always wins).
constexpr Transitions make_transitions() {
  Transitions a;
  // The trie; a transition of 0 means none yet, since no edge leads back to the start.
  auto& next = a.next;
  auto& number = a.number;
  for (int t = 0; t < kTableCount; ++t) {
    const dictionary::PhraseTable& table = kPhraseDictionary[t];
    for (int i = 0; i < kPhrasesPerTable; ++i) {
      int state = 0;
      for (char c : table.phrases[i]) {
        auto& target = next[state][kAlphabet.class_of[static_cast<std::uint8_t>(c)]];
        if (target == 0) target = static_cast<std::uint16_t>(a.states++);
        state = target;
      }
      // A repeated entry ends where its first copy does, which keeps the number.
      if (number[state][t] == 0) number[state][t] = static_cast<std::uint8_t>(i + 1);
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

  return a;
}

// Evaluated apart from the placing of the rows: each evaluation at compile time has a budget.
constexpr Transitions kTransitions = make_transitions();
static_assert(kTransitions.states == kStateCount);

constexpr Automaton make_automaton() {
  Automaton a;
  const auto& next = kTransitions.next;
  const auto& number = kTransitions.number;
  std::array<int, kStateCount> mask{};
  for (int state = 0; state < kStateCount; ++state) {
    for (int t = 0; t < kTableCount; ++t) {
      if (number[state][t] != 0) mask[state] |= 1 << t;
    }
  }
  // Offsets in order: each next row goes where the least space is left unused before it,
  // given the masks of the states still to be placed. The start, of mask 0, comes first at
  // offset 0.
  constexpr int kMasks = kTableMaskOfState + 1;
  std::array<int, kMasks + 1> first{};  // the states of mask m are by_mask[first[m] ...]
  for (int state = 1; state < kStateCount; ++state) ++first[mask[state] + 1];
  for (int m = 0; m < kMasks; ++m) first[m + 1] += first[m];
  std::array<int, kMasks> taken = {};
  std::array<std::uint16_t, kStateCount> by_mask{};
  for (int state = 1; state < kStateCount; ++state) {
    by_mask[first[mask[state]] + taken[mask[state]]++] = static_cast<std::uint16_t>(state);
  }
  taken = {};
  std::array<std::uint16_t, kStateCount> offset{};          // of each state of the trie
  std::array<std::uint16_t, kStateCount> in_place_order{};  // the start first
  std::uint64_t waiting = 0;  // the masks that states still to be placed have
  for (int m = 0; m < kMasks; ++m) {
    if (first[m] < first[m + 1]) waiting |= std::uint64_t{1} << m;
  }
  int end = kRowSize;
  for (int n = 1; n < kStateCount; ++n) {
    const int first_free = (end + 1) / 2;
    const int skipped = std::countr_zero(std::rotr(waiting, first_free % kMasks));
    const int best_mask = (first_free + skipped) % kMasks;
    const int best_offset = first_free + skipped;
    if (first[best_mask] + taken[best_mask] + 1 == first[best_mask + 1]) {
      waiting &= ~(std::uint64_t{1} << best_mask);
    }
    const int state = by_mask[first[best_mask] + taken[best_mask]++];
    offset[state] = static_cast<std::uint16_t>(best_offset);
    in_place_order[n] = static_cast<std::uint16_t>(state);
    end = 2 * best_offset + kRowSize;
  }
  a.entries = end;

  a.class_of = kAlphabet.class_of;
  // Every entry up to the end of the last row is written in order, the unused ones too: the
  // compile-time evaluation is much quicker on an array filled from its start.
  int entry = 0;
  for (const int state : in_place_order) {
    for (; entry < 2 * offset[state]; ++entry) a.rows[static_cast<std::size_t>(entry)] = 0;
    for (int c = 0; c < kClassCount; ++c) {
      a.rows[static_cast<std::size_t>(entry++)] = offset[next[state][c]];
    }
    for (int slot = 0; slot < kTableCount / 2; ++slot) {
      a.rows[static_cast<std::size_t>(entry++)] =
          static_cast<std::uint16_t>(number[state][2 * slot] | number[state][2 * slot + 1] << 8);
    }
  }
  return a;
}

// Built as a constant here, where its size can be checked; the table the packer reads is a
// copy of it.
constexpr Automaton kBuilt = make_automaton();
static_assert(kBuilt.entries <= static_cast<int>(kRowEntries), "offsets must fit 16 bits");

}  // namespace

constinit const Automaton kAutomaton = kBuilt;

}  // namespace packtext::pack
