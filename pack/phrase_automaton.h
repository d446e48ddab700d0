// The packer's Aho-Corasick automaton over all 600 phrases, built at compile time in
// phrase_automaton.cpp: every failure link is resolved into a full transition table, so a
// scan takes one look-up per byte, and each state knows every phrase that ends in it.
//
// A state is a row of the table: its transitions by byte class, then the number of the phrase
// of each phrase table that ends in the state, two to a slot. A state is identified by its
// offset: its row starts at entry 2 * offset. Transitions hold offsets, so a step needs no
// multiplication. The rows are placed so that a state offset modulo 64 is the mask of the
// phrase tables with a phrase ending in the state: a scan notes state offsets only, and the
// masks come with them.

#ifndef PACK_PHRASE_AUTOMATON_H_
#define PACK_PHRASE_AUTOMATON_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "lineio/line_text.h"

namespace packtext::pack {

// Every byte that occurs in some phrase has a class of its own; all other bytes are class 0,
// which takes the automaton back to its start. Checked where the automaton is built.
inline constexpr int kClassCount = 33;
// The bytes with a class of their own lie in these rows of sixteen, 0x20 to 0x2F and 0x40 to
// 0x7F, so that a vector scan looks their classes up a row at a time. Checked where the
// automaton is built.
inline constexpr std::array<int, 5> kClassRows = {2, 4, 5, 6, 7};

inline constexpr int kNumberSlot = kClassCount;          // where a row's phrase numbers start
inline constexpr int kTableMaskOfState = 63;             // a state offset's bits that are its mask
inline constexpr std::size_t kRowEntries = 2 * 0x10000;  // every state offset fits 16 bits

struct Automaton {
  std::array<std::uint16_t, kRowEntries> rows{};
  std::array<std::uint8_t, 256> class_of{};  // the byte classes, beside the rows for the scan
  int entries = 0;                           // up to the end of the last row
};

// Constant-initialised in its own file, so that the rest of the packer reads the table
// without evaluating it again.
extern constinit const Automaton kAutomaton;

// The state reached from a state over a byte of the class given.
inline std::size_t step_class(std::size_t state, std::uint8_t byte_class) {
  return kAutomaton.rows[2 * state + byte_class];
}

// The state reached from a state over the byte b.
inline std::size_t step(std::size_t state, std::uint8_t b) {
  return step_class(state, kAutomaton.class_of[b]);
}

// The number of the phrase of a phrase table that ends in a state (0 for none); the row's
// number slots hold one byte per table.
inline int number_at(int state, int table) {
  const auto* slots = reinterpret_cast<const std::uint8_t*>(  // NOLINT: bytes of the slots
      &kAutomaton.rows[2 * static_cast<std::size_t>(state) + kNumberSlot]);
  return slots[std::endian::native == std::endian::little ? table : table ^ 1];
}

// What a scan notes after each byte of a text of up to N bytes: the offset of the state it
// reached.
template <int N>
struct Notes {
  std::array<std::uint16_t, N + lineio::kOverReadMargin> state_at;  // and the over-read margin
};

}  // namespace packtext::pack

#endif  // PACK_PHRASE_AUTOMATON_H_
