// The phrases as the fast unpacker copies them: every phrase padded to 8 bytes, so that each
// expansion is one fixed-size copy, found by its code byte and index byte together.

#ifndef UNPACK_PADDED_PHRASES_H_
#define UNPACK_PADDED_PHRASES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dictionary/phrase_dictionary.h"

namespace packtext::unpack {

struct PaddedPhrases {
  std::array<std::array<char, dictionary::kLongestPhrase>, dictionary::kTableCount * 256> text{};
};

constexpr PaddedPhrases make_padded_phrases() {
  PaddedPhrases padded;
  for (int t = 0; t < dictionary::kTableCount; ++t) {
    for (int i = 0; i < dictionary::kPhrasesPerTable; ++i) {
      const std::string_view phrase = dictionary::kPhraseDictionary[t].phrases[i];
      auto& text = padded.text[static_cast<std::size_t>(t) * 256 + dictionary::index_byte(i + 1)];
      for (std::size_t k = 0; k < phrase.size(); ++k) text[k] = phrase[k];
    }
  }
  return padded;
}

inline constexpr PaddedPhrases kPadded = make_padded_phrases();

// The padded phrase of a code pair.
inline const char* padded_phrase(std::uint8_t code_byte, std::uint8_t index_byte) {
  return kPadded
      .text[static_cast<std::size_t>(code_byte - dictionary::kFirstCodeByte) * 256 + index_byte]
      .data();
}

}  // namespace packtext::unpack

#endif  // UNPACK_PADDED_PHRASES_H_
