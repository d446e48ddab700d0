// Writes the 600 phrases of the dictionary as a libFuzzer dictionary, one quoted entry a line,
// for the fuzz build: the packer's automaton finds phrases without a comparison that the fuzzer
// could learn them from.
//
//   phrase_dict_writer FILE

#include <cstdio>
#include <string_view>

#include "dictionary/phrase_dictionary.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  for (const packtext::dictionary::PhraseTable& table : packtext::dictionary::kPhraseDictionary) {
    for (const std::string_view phrase : table.phrases) {
      std::fputc('"', out);
      // Printable ASCII all: only a quote and a backslash need escaping.
      for (const char c : phrase) {
        if (c == '"' || c == '\\') std::fputc('\\', out);
        std::fputc(c, out);
      }
      std::fputs("\"\n", out);
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
