// The small packer's tables (pack_line_small.cpp), built here at compile time from the
// dictionary: about 10 KiB in all, where the fast packer's automaton takes 225 KB, so that
// they fit a DOS program beside its code and buffers.
//
// Each phrase table has a hash table of 512 slots under open addressing with linear probing,
// keyed by the hash of a phrase's byte classes, taken byte by byte with hash_step. A scan that
// reads a text from a position on thus has the hash of its first 3 bytes, then of 4, and so on
// up to 8, one step each, and looks each length up in its own table. A slot holds the number
// of a phrase of its table, or 0; and a mask of the tables with a phrase whose first bytes,
// as many as the slot's table has, hash to that slot: the scan stops lengthening once the
// masks of its lengths so far have no table in common. A repeated entry of a table is left
// out, since the packer never emits it.

#ifndef PACK_PHRASE_HASH_H_
#define PACK_PHRASE_HASH_H_

#include <array>
#include <cstdint>

#include "dictionary/phrase_dictionary.h"

namespace packtext::pack {

inline constexpr unsigned kHashSlots = 512;  // of each table: a power of two
static_assert(dictionary::kPhrasesPerTable < static_cast<int>(kHashSlots),
              "a lookup ends at an empty slot");
// The bytes of all phrases: 100 of each length from 3 to 8.
inline constexpr int kPhraseBytes = dictionary::kPhrasesPerTable * (8 + 7 + 6 + 5 + 4 + 3);

// A slot: the phrase number << 8 | the mask, where table t is bit t.
using HashSlot = std::uint16_t;

struct PhraseHash {
  // 1 to 32 for each byte that occurs in some phrase; 0 for any other, which no phrase holds.
  std::array<std::uint8_t, 256> class_of{};
  std::array<std::array<HashSlot, kHashSlots>, dictionary::kTableCount> slots{};
  // The phrases' bytes, table after table in the dictionary's order, each table's phrases in
  // order; table t begins at first[t].
  std::array<std::uint8_t, kPhraseBytes> text{};
  std::array<std::uint16_t, dictionary::kTableCount> first{};
};

// The hash of a byte string with one more byte of the given class; that of the empty string
// is 0. Its value is the home slot, where a lookup starts.
constexpr unsigned hash_step(unsigned hash, std::uint8_t byte_class) {
  return (hash * 33 + byte_class) % kHashSlots;
}

constexpr PhraseHash make_phrase_hash() {
  using dictionary::kLongestPhrase;
  using dictionary::kPhrasesPerTable;
  PhraseHash hash;
  int next_class = 1;
  int first = 0;
  for (int t = 0; t < dictionary::kTableCount; ++t) {
    const dictionary::PhraseTable& table = dictionary::kPhraseDictionary[t];
    hash.first[t] = static_cast<std::uint16_t>(first);
    for (int i = 0; i < kPhrasesPerTable; ++i) {
      std::uint8_t* bytes = &hash.text[first + i * table.length];
      unsigned slot = 0;
      for (int k = 0; k < table.length; ++k) {
        const auto b = static_cast<std::uint8_t>(table.phrases[i][k]);
        bytes[k] = b;
        if (hash.class_of[b] == 0) hash.class_of[b] = static_cast<std::uint8_t>(next_class++);
        slot = hash_step(slot, hash.class_of[b]);
        if (k >= dictionary::kShortestPhrase - 1) {
          hash.slots[kLongestPhrase - 1 - k][slot] |= static_cast<HashSlot>(1u << t);
        }
      }
      // The probe from the home slot meets an earlier entry of the same phrase, if any.
      bool repeated = false;
      for (; hash.slots[t][slot] >> 8 != 0; slot = (slot + 1) % kHashSlots) {
        const int number = hash.slots[t][slot] >> 8;
        repeated = repeated || table.phrases[number - 1] == table.phrases[i];
      }
      if (!repeated) hash.slots[t][slot] |= static_cast<HashSlot>((i + 1) << 8);
    }
    first += kPhrasesPerTable * table.length;
  }
  return hash;
}

inline constexpr PhraseHash kPhraseHash = make_phrase_hash();

}  // namespace packtext::pack

#endif  // PACK_PHRASE_HASH_H_
