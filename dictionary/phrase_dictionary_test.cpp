#include "dictionary/phrase_dictionary.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace packtext::dictionary {
namespace {

TEST(PhraseDictionary, CodeAndIndexBytesNameTheListedPhrases) {
  struct Case {
    std::uint8_t code;
    std::uint8_t index;
    std::string_view phrase;
  };
  const Case cases[] = {
      {249, 146, "        "}, {249, 147, " of the "}, {249, 245, "database"}, {250, 156, "program"},
      {250, 217, " sub i%"},  {251, 216, " the r"},   {251, 218, " the r"},   {252, 166, "the c"},
      {253, 185, "t th"},     {253, 235, "t th"},     {254, 146, "   "},      {254, 245, ". T"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(phrase(c.code, c.index), c.phrase) << int{c.code} << "/" << int{c.index};
  }
}

// Packed files name phrases by position, so the tables are rebuilt here from what must hold
// of them: first phrases all spaces, exactly four repeated entries, and every byte, in order.
TEST(PhraseDictionary, FirstPhraseOfEveryTableIsSpaces) {
  for (const PhraseTable& table : kPhraseDictionary) {
    EXPECT_EQ(table.phrases[0], std::string(static_cast<std::size_t>(table.length), ' '));
  }
}

TEST(PhraseDictionary, ExactlyTheFourKnownRepeats) {
  std::string repeats;
  for (const PhraseTable& table : kPhraseDictionary) {
    for (int i = 0; i < kPhrasesPerTable; ++i) {
      for (int j = 0; j < i; ++j) {
        if (table.phrases[i] == table.phrases[j]) {
          repeats += std::to_string(table.length) + ":" + std::to_string(i + 1) + "=" +
                     std::to_string(j + 1) + " ";
        }
      }
    }
  }
  EXPECT_EQ(repeats, "6:73=71 6:74=72 4:90=40 3:61=21 ");
}

TEST(PhraseDictionary, TablesAreByteForByteTheListedOnes) {
  // FNV-1a over every phrase, tables 8 to 3, phrases 1 to 100.
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const PhraseTable& table : kPhraseDictionary) {
    for (std::string_view text : table.phrases) {
      for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3;
    }
  }
  EXPECT_EQ(hash, 0xed91152628288aa1ULL);
}

}  // namespace
}  // namespace packtext::dictionary
