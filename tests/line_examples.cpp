/*
 * Supplies the lines that check packing and unpacking: fixed ones with the exact bytes expected,
 * and random ones that come without an expected result. The examples show the format: a code byte,
 * 249 to 254, followed by an index byte, 146 to 245, stands for a phrase, and a doubled code byte
 * stands for itself. The random makers append pieces until a drawn length is reached, then cut the
 * overshoot. The caller's generator carries the state from call to call.
 */
#include "tests/line_examples.h"

#include "dictionary/phrase_dictionary.h"
#include "tests/test_support.h"

namespace packtext::testing_support {

// The last three inputs are exactly 255 bytes long, so doubling has to push something out. In the
// last one, FB, 252 a's, FA and x would grow to 257 bytes; the expected line keeps 2 + 252 + 1 =
// 255 and loses x and the second FA.
std::vector<LineExample> pack_examples() {
  const std::string x = "\xFA";
  // Some literals are split because a hex escape takes in every hex digit after it: the a of "at"
  // would join A6, and the 3 would join B8.
  return {
      {"empty line", "", ""},
      {"eight spaces", repeat(' ', 8), "\xF9\x92"},
      {"eleven spaces", repeat(' ', 11), "\xF9\x92\xFE\x92"},
      {"a code byte is doubled", "\xFA", "\xFA\xFA"},
      {"byte 255 stays", "\xFF", "\xFF"},
      {"an index byte stays", "\x97", "\x97"},
      {"bytes 128 to 145 stay", "\x80\x91", "\x80\x91"},
      {"every code byte doubled", "\xF9\xFA\xFB\xFC\xFD\xFE",
       "\xF9\xF9\xFA\xFA\xFB\xFB\xFC\xFC\xFD\xFD\xFE\xFE"},
      {"the cat", "the cat",
       "\xFC\xA6"
       "at"},
      {"program", "program", "\xFA\x9C"},
      {"@Figure 3", "@Figure 3",
       "\xF9\xB8"
       "3"},
      {"longer phrases everywhere first", "a pointer to a pointer",
       "a\xF9\x97\xFD\x99"
       "a\xF9\x97"},
      {"six characters before three", "the the the", "th\xFB\x9D\xFE\x94"},
      {"lower phrase number first", " structure", " s\xF9\x9A"},
      {"longer tables first", "that the pointer", "\xF9\xA4\xF9\x97"},
      {"code byte before a phrase",
       "\xFA"
       "program",
       "\xFA\xFA\xFA\x9C"},
      {"code byte after a phrase", "program\xFA", "\xFA\x9C\xFA\xFA"},
      {"a repeated entry is never emitted", " the r", "\xFB\xD8"},
      {"doubling on a full line pushes a copy out", repeat('x', 254) + "\xFB",
       repeat('x', 254) + "\xFB"},
      {"doubling pushes the last byte out", std::string("\xFA") + repeat('b', 253) + "Z",
       "\xFA\xFA" + repeat('b', 253)},
      {"a later pass pushes an earlier copy out", std::string("\xFB") + repeat('a', 252) + x + "x",
       "\xFB\xFB" + repeat('a', 252) + x},
  };
}

// In the capacity example the 8-character phrase goes in first: 8 + 150 + 2 + 1 = 161 bytes, one
// over 160, so q falls off before the doubled FE shrinks to one. That leaves 159 bytes; a cut made
// only at the end would have kept q.
std::vector<LineExample> unpack_examples() {
  return {
      {"empty line", "", ""},
      {"doubled code byte", "\xFA\xFA", "\xFA"},
      {"doubled code byte, then a pair", "\xFA\xFA\xFA\x94",
       "\xFA"
       "of the "},
      {"two tables", "\xF9\x92\xFE\x92", repeat(' ', 11)},
      {"pairs side by side", "\xFE\x94\xFE\x94", "thethe"},
      {"longest pairs side by side", "\xF9\x97\xF9\xA8", " pointer program"},
      {"an index byte alone is itself", "\xFD\x94\x97 byte", "the \x97 byte"},
      {"doubled code byte before an index byte", "\xF9\xF9\x97", "\xF9\x97"},
      {"bytes that follow no code byte", "\x92\xF5\xFF\x80", "\x92\xF5\xFF\x80"},
      {"the cat",
       "\xFC\xA6"
       "at",
       "the cat"},
      {"phrase 100 of the 3-character table", "\xFE\xF5", ". T"},
      {"six passes at the capacity",
       std::string("\xF9\x93") + repeat('z', 150) +
           "\xFE\xFE"
           "q",
       std::string(" of the ") + repeat('z', 150) + "\xFE"},
      {"lone code byte at the end", "ab\xFC", "ab\xFC"},
      {"code byte before a plain byte",
       "\xFC"
       "a\xFD ",
       "\xFC"
       "a\xFD "},
      {"code byte before another code byte", "\xFA\xF9\x97", "\xFA pointer"},
      {"code byte before byte 255", "\xFB\xFF", "\xFB\xFF"},
      {"three copies of a code byte", "\xF9\xF9\xF9", "\xF9\xF9"},
  };
}

namespace {

// Both ends are included. low must not exceed high, so the makers below need a max_length of at
// least 0.
int uniform(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

std::string_view random_phrase(std::mt19937& rng) {
  const auto& table = dictionary::kPhraseDictionary[static_cast<std::size_t>(uniform(rng, 0, 5))];
  return table.phrases[static_cast<std::size_t>(uniform(rng, 0, 99))];
}

}  // namespace

std::string random_text_line(std::mt19937& rng, int max_length) {
  const int length = uniform(rng, 0, max_length);
  std::string line;
  while (static_cast<int>(line.size()) < length) {
    const int kind = uniform(rng, 0, 99);
    if (kind < 55) {
      line += random_phrase(rng);
    } else if (kind < 70) {
      // The end of one phrase run into the start of another makes overlapping occurrences.
      const std::string_view phrase = random_phrase(rng);
      // The start must not lie past the phrase's end, or substr throws; a 3-character phrase keeps
      // one or two characters.
      line += phrase.substr(static_cast<std::size_t>(uniform(rng, 1, 2)));
    } else if (kind < 80) {
      line += static_cast<char>(uniform(rng, 249, 254));
    } else if (kind < 85) {
      line += static_cast<char>(uniform(rng, 128, 255));
    } else if (kind < 92) {
      line += ' ';
    } else {
      line += static_cast<char>(uniform(rng, 32, 126));
    }
  }
  // The loop ends at or past length, so this only cuts and never pads.
  line.resize(static_cast<std::size_t>(length));
  return line;
}

std::string random_packed_line(std::mt19937& rng, int max_length) {
  const int length = uniform(rng, 0, max_length);
  std::string line;
  while (static_cast<int>(line.size()) < length) {
    const int kind = uniform(rng, 0, 99);
    // Drawn on every round, even when unused; moving it into the branches would change the lines a
    // seed gives.
    const char code = static_cast<char>(uniform(rng, 249, 254));
    if (kind < 60) {
      line += code;
      line += static_cast<char>(uniform(rng, 146, 245));
    } else if (kind < 70) {
      line += code;
      line += code;
    } else if (kind < 75) {
      line += code;  // lone, or before whatever comes next
    } else if (kind < 82) {
      line += static_cast<char>(uniform(rng, 128, 255));
    } else {
      line += static_cast<char>(uniform(rng, 32, 126));
    }
  }
  // The cut can split a pair and leave its code byte alone at the end, a case unpacking has to
  // pass through unchanged.
  line.resize(static_cast<std::size_t>(length));
  return line;
}

}  // namespace packtext::testing_support
