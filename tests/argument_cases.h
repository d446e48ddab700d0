// How the built programs answer arguments, alike on every host but for its line end: the
// cases, and the check of one case that the POSIX and the Windows tests share.

#ifndef TESTS_ARGUMENT_CASES_H_
#define TESTS_ARGUMENT_CASES_H_

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "programs/host_console.h"
#include "tests/built_programs.h"
#include "tests/test_support.h"

#if !defined(PACK_VERSION)
#error "PACK_VERSION must name the version"
#endif

namespace packtext::testing_support {

// In the texts, {name} stands for the program's name, {input} for its input, {example} for
// the file of one's own its hint names and {copy} for the host's copy command; each text
// ends with the host's line end.
struct ArgumentCase {
  std::vector<std::string> arguments;
  int status;
  const char* output_start;
  std::string errors;
};

inline const std::string kWordHint =
    "': {name} reads {input} in the current folder and takes no file names; for example: "
    "{copy} {example} {input} && {name}";

inline const ArgumentCase kArgumentCases[] = {
    {{"--help"}, 0, "Usage: {name}", ""},
    {{"-h"}, 0, "Usage: {name}", ""},
#if defined(_WIN32)
    {{"/?"}, 0, "Usage: {name}", ""},
    {{"/x"}, 1, "", "{name}: unknown option '/x'; see '{name} --help'"},
#endif
    {{"--version"}, 0, "{name} " PACK_VERSION, ""},
    {{"notes.txt"}, 1, "", "{name}: unknown argument 'notes.txt" + kWordHint},
    {{""}, 1, "", "{name}: unknown argument '" + kWordHint},
    {{"-"}, 1, "", "{name}: unknown argument '-" + kWordHint},
    {{"-x"}, 1, "", "{name}: unknown option '-x'; see '{name} --help'"},
    {{"--help", "notes.txt"}, 1, "", "{name}: unknown argument 'notes.txt" + kWordHint},
    {{"--help", "-x"}, 1, "", "{name}: unknown option '-x'; see '{name} --help'"},
    {{"--version", "--help"},
     1,
     "",
     "{name}: '--version' and '--help' cannot be given together; give one alone"},
    {{"-h", "-h"}, 1, "", "{name}: '-h' and '-h' cannot be given together; give one alone"},
    {{"a \"quoted\" word"}, 1, "", "{name}: unknown argument 'a \"quoted\" word" + kWordHint},
    // Shown cut after 60 bytes, never inside a UTF-8 letter.
    {{std::string(100, 'x')},
     1,
     "",
     "{name}: unknown argument '" + std::string(60, 'x') + "..." + kWordHint},
    {{std::string(59, 'x') + "\xC3\xA9" + "yz"},
     1,
     "",
     "{name}: unknown argument '" + std::string(59, 'x') + "..." + kWordHint},
};

// The text with the program's words in place of the marks, and the host's line end.
inline std::string with_words(const Program& program, const std::string& text) {
  if (text.empty()) return text;
  std::string out = text;
  const std::pair<const char*, std::string> words[] = {
      {"{name}", program.name},
      {"{input}", program.input},
      {"{example}", program.example},
      {"{copy}", programs::kHostWords.copy_command}};
  for (const auto& [mark, word] : words) {
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at)) {
      out.replace(at, std::strlen(mark), word);
      at += word.size();
    }
  }
  return out + programs::kHostLineEnd;
}

// Runs the program with the case's arguments, in a folder with its input and an old output
// or with no files: the answer is the case's, and no file is opened, made or changed.
inline void expect_argument_answer(const Program& program, const ArgumentCase& c, bool with_files) {
  SCOPED_TRACE(testing::Message() << program.name << " " << c.arguments.front()
                                  << (with_files ? ", with files" : ", no files"));
  ScratchFolder folder;
  if (with_files) {
    write_file(folder / program.input, input_text(program));
    write_file(folder / program.output, "old");
  }
  RunOptions options;
  options.arguments = c.arguments;
  const RunResult result = run_in_folder(program.path, folder.path(), options);
  EXPECT_EQ(result.status, c.status);
  std::string start = with_words(program, c.output_start);
  if (!start.empty()) start.resize(start.size() - std::strlen(programs::kHostLineEnd));
  EXPECT_EQ(result.output.substr(0, start.size()), start) << result.output;
  if (start.empty()) {
    EXPECT_EQ(result.output, "");
  }
  EXPECT_EQ(result.errors, with_words(program, c.errors));
  if (with_files) {
    EXPECT_EQ(read_file(folder / program.input), input_text(program));
    EXPECT_EQ(read_file(folder / program.output), "old");
  } else {
    EXPECT_EQ(read_file(folder / program.output), "<missing>");
  }
}

}  // namespace packtext::testing_support

#endif  // TESTS_ARGUMENT_CASES_H_
