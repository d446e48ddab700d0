// The small packer's hash tables, through the packer: every phrase of the dictionary where its
// lookup can go wrong. The methods are held to the reference on examples, random lines and
// full lines with the others (pack_line_test.cpp, codecs_test.cpp).

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "dictionary/phrase_dictionary.h"
#include "pack/pack_line.h"
#include "pack/phrase_hash.h"
#include "tests/test_support.h"

namespace packtext::pack {
namespace {

using testing_support::converted_and_cut;
using testing_support::hex;
using testing_support::repeat;

// The slot of its table where a lookup of the phrase starts.
unsigned home_slot(std::string_view phrase) {
  unsigned slot = 0;
  for (const char c : phrase)
    slot = hash_step(slot, kPhraseHash.class_of[static_cast<std::uint8_t>(c)]);
  return slot;
}

// Where the tables lose a phrase, or find one that is not there, the line differs from the
// reference's: each phrase of each table, wherever a lookup reaches it.
TEST(PackLineSmall, FindsEachPhraseAsTheReferenceDoes) {
  // A probe that stops at the home slot loses the phrases put past theirs: each table has some.
  for (int t = 0; t < dictionary::kTableCount; ++t) {
    int moved = 0;
    for (int i = 0; i < dictionary::kPhrasesPerTable; ++i) {
      const std::string_view phrase = dictionary::kPhraseDictionary[t].phrases[i];
      moved += kPhraseHash.slots[t][home_slot(phrase)] >> 8 != i + 1;
    }
    EXPECT_GT(moved, 0) << "table " << t;
  }
  const struct {
    const char* name;
    std::string (*line)(const std::string& phrase);
  } places[] = {
      {"the whole line", [](const std::string& p) { return p; }},
      {"at the end of a longer line",
       [](const std::string& p) { return std::string("Xx ").append(p); }},
      // The scan must stop at the line's end, never reading a phrase on from what lies past it.
      {"cut by the line's end",
       [](const std::string& p) { return std::string("x").append(p, 0, p.size() - 1); }},
      // A lookup that took a slot's phrase on its hash alone would find a phrase here.
      {"with its last byte changed",
       [](const std::string& p) {
         std::string line = p;
         line.back() = p.back() == 'q' ? 'z' : 'q';
         return line;
       }},
      {"with a byte of no phrase inside",
       [](const std::string& p) {
         return p.substr(0, 2).append("#").append(p, 2).append("#").append(p);
       }},
      // Doubling moves the phrase on by one.
      {"after a code byte", [](const std::string& p) { return std::string("\xFA").append(p); }},
      {"before a code byte", [](const std::string& p) { return p + "\xFB"; }},
      {"last in a full line", [](const std::string& p) { return repeat('Z', 255 - p.size()) + p; }},
      // A full line with a code byte first: doubling pushes the phrase's last byte out.
      {"last in a full line that doubling cuts",
       [](const std::string& p) {
         return std::string("\xF9").append(repeat('Z', 254 - p.size())).append(p);
       }},
  };
  for (const dictionary::PhraseTable& table : dictionary::kPhraseDictionary) {
    for (const std::string_view phrase : table.phrases) {
      for (const auto& place : places) {
        const std::string line = place.line(std::string(phrase));
        ASSERT_EQ(converted_and_cut(line, kLineCapacity, pack_line_small),
                  converted_and_cut(line, kLineCapacity, pack_line_reference))
            << "'" << phrase << "' " << place.name << ": " << hex(line);
      }
    }
  }
}

}  // namespace
}  // namespace packtext::pack
