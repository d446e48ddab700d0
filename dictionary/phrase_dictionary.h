// The phrase dictionary shared by the packer and the unpacker.
//
// Six tables of 100 phrases each, of 8, 7, 6, 5, 4 and 3 characters. A packed line names a
// phrase by a code byte (the table: 257 minus the phrase length, 249 to 254) and an index byte
// (the phrase number plus 145, 146 to 245). Packed files can only be read back with exactly
// these tables, entry for entry and in this order, so nothing here may ever change. Four
// entries repeat an earlier one of the same table; they keep their places because the numbers
// of the phrases behind them depend on them, and the packer never emits them.

#ifndef DICTIONARY_PHRASE_DICTIONARY_H_
#define DICTIONARY_PHRASE_DICTIONARY_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace packtext::dictionary {

// One table for each length from 8 down to 3, so the count has to equal kLongestPhrase -
// kShortestPhrase + 1 and also the span of the code bytes, 254 - 249 + 1. It sizes
// PhraseDictionary. A table left out of the initializer would be filled with zeros, and
// tables_are_well_formed would then reject its length of 0.
inline constexpr int kTableCount = 6;
// Has to match the index byte range, 245 - 146 + 1 = 100. More strings than this in a table do not
// compile; fewer leave empty views at its end, which the length check in tables_are_well_formed
// catches.
inline constexpr int kPhrasesPerTable = 100;
// The length in table 0. Each later table is one character shorter, so table t holds phrases of
// kLongestPhrase - t characters.
inline constexpr int kLongestPhrase = 8;
inline constexpr int kShortestPhrase = 3;

// Also the base that table_for_code subtracts to turn a code byte into a table position, so it
// must stay the code byte of the first table in kPhraseDictionary.
inline constexpr std::uint8_t kFirstCodeByte = 249;   // names the 8-character table
inline constexpr std::uint8_t kLastCodeByte = 254;    // names the 3-character table
inline constexpr std::uint8_t kFirstIndexByte = 146;  // phrase 1
// The values 246 to 248 lie between the two ranges and belong to neither, so a byte is a code
// byte, an index byte or neither, but never both.
inline constexpr std::uint8_t kLastIndexByte = 245;   // phrase 100

// The views refer to string literals, which live as long as the program, so a table owns no memory
// and a view taken from it never dangles.
struct PhraseTable {
  int length;                                              // of every phrase in the table
  std::uint8_t code_byte;                                  // 257 minus the length
  // Phrase numbers count from 1 and array positions from 0. Code that starts from a phrase number
  // or an index byte has to take off that one.
  std::array<std::string_view, kPhrasesPerTable> phrases;  // phrase number i at [i - 1]
};

using PhraseDictionary = std::array<PhraseTable, kTableCount>;

// The test to make before table_for_code or phrase, neither of which checks its argument. The
// unsigned parameter matters: a signed char of -7 arrives here as 249 and is recognised.
constexpr bool is_code_byte(std::uint8_t b) {
  return b >= kFirstCodeByte && b <= kLastCodeByte;
}
// The lower bound is 146 and not 145 because 145 would give phrase number 0, and so position -1 in
// the table.
constexpr bool is_index_byte(std::uint8_t b) {
  return b >= kFirstIndexByte && b <= kLastIndexByte;
}

// The sum runs backwards: a longer phrase has a lower code byte. 257 - 8 = 249 and 257 - 3 = 254.
// Only lengths 3 to 8 have a table, and nothing here checks that; a length of 2 would give 255,
// which is_code_byte refuses.
constexpr std::uint8_t code_byte_for_length(int length) {
  return static_cast<std::uint8_t>(257 - length);
}
// The inverse of code_byte_for_length, with the same constant: 252 gives 257 - 252 = 5. It takes
// the length from the byte alone, without reading a table; tables_are_well_formed proves that the
// tables agree.
constexpr int phrase_length(std::uint8_t code_byte) {
  return 257 - code_byte;
}
// Takes the number counted from 1, not the array position. Phrase 11 becomes 156; passing its
// position 10 would name the phrase before it. Numbers 1 to 100 give 146 to 245, so the narrowing
// cast loses nothing.
constexpr std::uint8_t index_byte(int phrase_number) {
  return static_cast<std::uint8_t>(phrase_number + 145);
}
// The inverse of index_byte, again counted from 1: 156 gives 11. The parameter hides the function
// of the same name inside this body.
constexpr int phrase_number(std::uint8_t index_byte) {
  return index_byte - 145;
}

// The mapping at its edges: code bytes and index bytes never meet, nor touch byte 255.
static_assert(is_code_byte(249) && is_code_byte(254) && !is_code_byte(248) && !is_code_byte(255));
// Tests both ends of the index range and the byte just outside each, so an offset wrong by one
// stops the build.
static_assert(index_byte(1) == 146 && index_byte(100) == 245 && !is_index_byte(145) &&
              !is_index_byte(246) && !is_code_byte(kLastIndexByte));
// Ties the length constants to the code byte constants. Changing one of them without its partner
// fails here, before any table is looked up.
static_assert(phrase_length(code_byte_for_length(kLongestPhrase)) == kLongestPhrase &&
              code_byte_for_length(kLongestPhrase) == kFirstCodeByte &&
              code_byte_for_length(kShortestPhrase) == kLastCodeByte);

// The tables in the packer's order: 8 characters first, 3 characters last; table t has the
// code byte 249 + t.
inline constexpr PhraseDictionary kPhraseDictionary = {{
    {8,
     249,
     {{
         "        ", " of the ", "@       ", "--------", " in the ",  // 1-5
         " pointer", "tion of ", " to the ", "tructure", "structur",  // 6-10
         "@@~     ", "ing the ", " structu", "haracter", "e of the",  // 11-15
         "lgorithm", "characte", " process", "that the", " charact",  // 16-20
         " that th", "@@      ", " program", "compress", "s of the",  // 21-25
         "rocessor", "language", "pointers", "algorith", "program ",  // 26-30
         " languag", " can be ", " for the", "for the ", "ation of",  // 31-35
         "function", " compres", "epresent", "@Figure ", " on the ",  // 36-40
         "hat the ", " algorit", "represen", "entation", "mplement",  // 41-45
         "and the ", "ormation", "formatio", " the pro", " recursi",  // 46-50
         " functio", " and the", "ubprogra", " represe", "subprogr",  // 51-55
         "ion of t", "implemen", "ompressi", "n of the", "on of th",  // 56-60
         "nformati", "________", "ocessor ", " example", "ructures",  // 61-65
         " subprog", "rom the ", " from th", "from the", "t of the",  // 66-70
         "with the", "pression", "of the s", " impleme", "@@@@@@@@",  // 71-75
         " with th", "position", "variable", "ould be ", " number ",  // 76-80
         "mpressio", "pointer ", "nstructi", "ictionar", "omponent",  // 81-85
         " is the ", "dictiona", "ctionary", "putation", "consider",  // 86-90
         "componen", "processo", "ointers ", "ed in th", "ith the ",  // 91-95
         "computat", "mputatio", "umber of", "truction", "database",  // 96-100
     }}},
    {7,
     250,
     {{
         "       ", " of the", "of the ", "@      ", "_______",  // 1-5
         "in the ", " in the", " which ", "to the ", " to the",  // 6-10
         "program", "ion of ", "pointer", "tion of", " pointe",  // 11-15
         "ing the", "tructur", "ructure", "ng the ", "@@     ",  // 16-20
         "@@~    ", "@~     ", "s that ", "e of th", " the co",  // 21-25
         "process", "present", "at the ", "aracter", "lgorith",  // 26-30
         "gorithm", "anguage", "and the", "that th", "ompress",  // 31-35
         " the st", "hat the", "can be ", "s of th", " that t",  // 36-40
         "e that ", " string", "ations ", "Figure ", "rogram ",  // 41-45
         "or the ", "for the", " for th", " scheme", " can be",  // 46-50
         "on the ", "ointers", " the pr", "ocessor", "nd the ",  // 51-55
         " follow", "@Figure", " on the", "ation o", " number",  // 56-60
         " to be ", " and th", "unction", " compre", "recursi",  // 61-65
         "the pro", " the re", "ntation", "nstruct", ".  The ",  // 66-70
         "mplemen", " sub i%", "plement", " other ", "formati",  // 71-75
         "tional ", "tation ", "rmation", " comput", " recurs",  // 76-80
         "n of th", "es the ", "rom the", " there ", "with th",  // 81-85
         "t of th", "from th", " would ", " repres", "on of t",  // 86-90
         "-------", " first ", "example", "@@@@@@@", " subpro",  // 91-95
         "mpressi", ".@This ", " from t", "cessor ", "ould be",  // 96-100
     }}},
    {6,
     251,
     {{
         "      ", " of th", " that ", "f the ", " the s",  // 1-5
         "@     ", "ation ", " the c", "s the ", "in the",  // 6-10
         " this ", "e the ", " in th", "which ", "______",  // 11-15
         " point", "t the ", " with ", "struct", "to the",  // 16-20
         " which", " the p", "rogram", "o the ", " to th",  // 21-25
         "@@    ", "ion of", "tions ", "ing th", "tion o",  // 26-30
         "pointe", "on of ", "ointer", ".@The ", "rocess",  // 31-35
         "ations", "tation", "s are ", "at the", "ction ",  // 36-40
         ", and ", "s that", " the f", "s and ", "ructur",  // 41-45
         " proce", "the co", "ucture", "r the ", " have ",  // 46-50
         "~     ", "g the ", "d the ", "@~    ", "e of t",  // 51-55
         " will ", " the t", "nd the", "string", " the l",  // 56-60
         "and th", "lement", "ed by ", "ed to ", " struc",  // 61-65
         "presen", " the a", "ed in ", "resent", "e that",  // 66-70
         " the r", "other ", " the r", "other ", " the n",  // 71-75
         " sub i", "hat th", "racter", "gorith", "orithm",  // 76-80
         "that t", "can be", "the st", "ection", "  The ",  // 81-85
         "or the", " other", "nguage", "mpress", "s of t",  // 86-90
         " the o", "there ", " the e", "for th", "an be ",  // 91-95
         "on the", "Figure", " of a ", "------", ". The ",  // 96-100
     }}},
    {5,
     252,
     {{
         "     ", " the ", " and ", "tion ", "ation",  // 1-5
         "of th", " of t", " that", "f the", "that ",  // 6-10
         "@    ", "n the", " sub ", "ction", "s of ",  // 11-15
         " for ", "the s", " comp", "s the", " are ",  // 16-20
         "the c", "e the", "e of ", "tions", " with",  // 21-25
         "in th", "t the", "ing t", " this", "this ",  // 26-30
         "which", "with ", " in t", "point", " the@",  // 31-35
         "inter", "to th", "hich ", "_____", "the p",  // 36-40
         "ther ", "truct", "o the", ".@The", "@The ",  // 41-45
         " to t", "struc", "@the ", "here ", "s to ",  // 46-50
         "ion o", "ions ", "t of ", "@and ", "@@   ",  // 51-55
         "ting ", " not ", "ng th", "ogram", "ition",  // 56-60
         "n of ", "t is ", "d the", "on of", "ement",  // 61-65
         " from", " can ", "from ", "other", "ointe",  // 66-70
         " cont", "progr", " of a", "s are", " one ",  // 71-75
         "at th", "ed in", "ding ", "he co", "e is ",  // 76-80
         "r the", "g the", "proce", "ocess", "d to ",  // 81-85
         ", and", "ould ", " is a", "cture", "s and",  // 86-90
         "the f", ", the", "ing a", "nd th", " have",  // 91-95
         "s tha", "and t", "have ", "will ", " The ",  // 96-100
     }}},
    {4,
     253,
     {{
         "    ", " the", "the ", " of ", "tion",  // 1-5
         "ing ", "and ", " to ", " and", " is ",  // 6-10
         "ion ", " in ", "that", "f th", " tha",  // 11-15
         "atio", "hat ", "of t", "n th", " sub",  // 16-20
         "@   ", "s th", " for", "e th", "his ",  // 21-25
         " pro", "ther", " com", "for ", " be ",  // 26-30
         " con", "sub ", "s of", "he s", "comp",  // 31-35
         "The ", "are ", " are", "he c", "t th",  // 36-40
         "with", "ent ", "e of", "ions", " thi",  // 41-45
         "e co", "ment", ".@Th", "in t", "ted ",  // 46-50
         "inte", "@the", "nter", "this", "@The",  // 51-55
         " wit", "ng t", "ter ", "here", " as ",  // 56-60
         "mple", "o th", "her ", "ith ", "pres",  // 61-65
         "@and", " str", "hich", "ting", "to t",  // 66-70
         "oint", " not", "d th", "he p", "the@",  // 71-75
         "ere ", "ding", "ring", " by ", "s a ",  // 76-80
         " it ", "____", "ich ", " whi", "s to",  // 81-85
         "s in", "cess", "form", "s an", "t th",  // 86-90
         "is a", "gram", "ed t", "ture", "one ",  // 91-95
         "t of", " poi", "t is", "----", "oice",  // 96-100
     }}},
    {3,
     254,
     {{
         "   ", " th", "the", "he ", " of",  // 1-5
         "of ", "ing", "ion", "is ", "and",  // 6-10
         "tio", " an", "nd ", " in", "ed ",  // 11-15
         " to", "to ", "ng ", " co", "er ",  // 16-20
         "on ", "es ", " a ", "re ", " is",  // 21-25
         "ent", "in ", "s a", "e t", "or ",  // 26-30
         "ter", " re", " su", "at ", "s t",  // 31-35
         "for", " be", "ati", "@@~", "hat",  // 36-40
         "tha", "e s", "e a", "n t", "al ",  // 41-45
         "her", "f t", "res", "pro", "e c",  // 46-50
         " fo", " pr", "s o", " st", "e o",  // 51-55
         "as ", "sub", ".  ", "all", "en ",  // 56-60
         "on ", "con", "are", "ess", "his",  // 61-65
         "ly ", "e i", "The", "ch ", " no",  // 66-70
         "@  ", "t t", "ith", "omp", "ons",  // 71-75
         "int", "nte", "ll ", " ar", "ere",  // 76-80
         " de", "cti", "be ", "ver", "nt ",  // 81-85
         "st ", "d t", "ers", " wi", " wh",  // 86-90
         "str", "e p", "nce", "ts ", " ma",  // 91-95
         "ate", "@th", "thi", "---", ". T",  // 96-100
     }}},
}};

// Both programs rely on these: a phrase holds no code or index byte, so no phrase can match
// across a code pair already placed in a line.
constexpr bool tables_are_well_formed() {
  for (int t = 0; t < kTableCount; ++t) {
    const PhraseTable& table = kPhraseDictionary[t];
    // Checks position against content: table 2 must have length 6 and code byte 251. Two tables
    // swapped would each still be consistent in themselves, but table_for_code finds them by
    // position alone and would return the wrong one.
    if (table.length != kLongestPhrase - t || table.code_byte != code_byte_for_length(table.length))
      return false;
    for (std::string_view text : table.phrases) {
      // Catches a phrase with a space lost or added, which is hard to see in the lists. Repeated
      // entries pass, since only length and characters are tested here.
      if (static_cast<int>(text.size()) != table.length) return false;
      // Limits phrases to printable ASCII, far below 146. The pair of bounds works whether char is
      // signed or not: a byte such as 249 is either negative and below 32, or above 126.
      for (char c : text)
        if (c < 32 || c > 126) return false;
    }
  }
  return true;
}
// Runs in the compiler, so a malformed table stops every source that includes this header from
// building, and the check costs nothing at run time. It proves the form of the tables, not their
// wording: a phrase replaced by another of the same length would pass.
static_assert(tables_are_well_formed());

// Defined for code bytes 249 to 254 only, with no check of its own: 252 gives position 3, the
// 5-character table. The reference is to the constant dictionary itself, so nothing is copied and
// it stays valid.
constexpr const PhraseTable& table_for_code(std::uint8_t code_byte) {
  return kPhraseDictionary[code_byte - kFirstCodeByte];
}

// The phrase that a code pair names. Defined for code bytes 249 to 254 and index bytes 146 to
// 245 only.
constexpr std::string_view phrase(std::uint8_t code_byte, std::uint8_t index_byte) {
  // For the pair 250, 156 the code byte picks table 1, of 7 characters, and the index byte gives
  // phrase number 11, at position 10: "program". Both bytes have to be tested first, as a value
  // outside the ranges would read beyond an array. The view carries its length, so callers need
  // not look for an end mark.
  return table_for_code(code_byte).phrases[phrase_number(index_byte) - 1];
}

}  // namespace packtext::dictionary

#endif  // DICTIONARY_PHRASE_DICTIONARY_H_
