// How the built programs answer arguments, alike on every host but for its line end: the
// cases, and the check of one case that the POSIX and the Windows tests share.

#ifndef TESTS_ARGUMENT_CASES_H_
#define TESTS_ARGUMENT_CASES_H_

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lineio/host_console.h"
#include "tests/built_programs.h"
#include "tests/test_support.h"

#if !defined(PACK_VERSION)
#error "PACK_VERSION must name the version"
#endif

namespace testing_support {

// %s stands for the program's name; each text ends with the host's line end.
struct ArgumentCase {
  std::vector<std::string> arguments;
  int status;
  const char* output_start;
  const char* errors;
};

inline const ArgumentCase kArgumentCases[] = {
    {{"--help"}, 0, "Usage: %s", ""},
    {{"--version"}, 0, "%s " PACK_VERSION, ""},
    {{"notes.txt"}, 1, "", "%s: unknown argument 'notes.txt'; see '%s --help'"},
    {{"-h"}, 1, "", "%s: unknown argument '-h'; see '%s --help'"},
    {{""}, 1, "", "%s: unknown argument ''; see '%s --help'"},
    {{"--help", "notes.txt"}, 1, "", "%s: unknown argument 'notes.txt'; see '%s --help'"},
    {{"--version", "--help"}, 1, "", "%s: unknown argument '--help'; see '%s --help'"},
    {{"a \"quoted\" word"}, 1, "", "%s: unknown argument 'a \"quoted\" word'; see '%s --help'"},
};

// Runs the program with the case's arguments, in a folder with its input and an old output
// or with no files: the answer is the case's, and no file is opened, made or changed.
inline void expect_argument_answer(const Program& program, const ArgumentCase& c, bool with_files) {
  SCOPED_TRACE(testing::Message() << program.name << " " << c.arguments.front()
                                  << (with_files ? ", with files" : ", no files"));
  const auto with_name = [&program](const char* format) {
    if (*format == 0) return std::string();
    char text[256];
    std::snprintf(text, sizeof text, format, program.name, program.name);
    return std::string(text) + lineio::kHostLineEnd;
  };
  ScratchFolder folder;
  if (with_files) {
    write_file(folder / program.input, input_text(program));
    write_file(folder / program.output, "old");
  }
  RunOptions options;
  options.arguments = c.arguments;
  const RunResult result = run_in_folder(program.path, folder.path(), options);
  EXPECT_EQ(result.status, c.status);
  const std::string start = with_name(c.output_start);
  EXPECT_EQ(result.output.substr(0, start.size()), start) << result.output;
  if (start.empty()) {
    EXPECT_EQ(result.output, "");
  }
  EXPECT_EQ(result.errors, with_name(c.errors));
  if (with_files) {
    EXPECT_EQ(read_file(folder / program.input), input_text(program));
    EXPECT_EQ(read_file(folder / program.output), "old");
  } else {
    EXPECT_EQ(read_file(folder / program.output), "<missing>");
  }
}

}  // namespace testing_support

#endif  // TESTS_ARGUMENT_CASES_H_
