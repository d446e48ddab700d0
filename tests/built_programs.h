// The two built programs, as the tests that run them name them: the path of each, the file
// its failure reports name, and its input and output.

#ifndef TESTS_BUILT_PROGRAMS_H_
#define TESTS_BUILT_PROGRAMS_H_

#if !defined(PACK_PROGRAM) || !defined(UNPACK_PROGRAM)
#error "PACK_PROGRAM and UNPACK_PROGRAM must name the built programs"
#endif

#include <string>

#include "tests/test_support.h"

namespace packtext::testing_support {

struct Program {
  const char* name;
  const char* path;
  const char* source;  // the file named in the report
  const char* input;
  const char* output;
  const char* example;  // the file of one's own that the hint on a file name names
};

inline const Program kPack{"pack", PACK_PROGRAM, "programs/program_main.h",
                           "q.q",  "w.w",        "notes.txt"};
inline const Program kUnpack{"unpack", UNPACK_PROGRAM, "programs/program_main.h",
                             "w.w",    "e.e",          "notes.w"};
inline const Program* const kPrograms[] = {&kPack, &kUnpack};

// The failure report of the program's run: the number, the place in source, and the line in
// words.
inline void expect_report(const RunResult& result, int number, const Program& program) {
  expect_report(result, number, program.name, program.source);
}

// A short input of each program: two lines of text, or their packed form.
inline std::string input_text(const Program& program) {
  return &program == &kPack ? "the cat\r\nprogram\r\n"
                            : "\xFC\xA6"
                              "at\r\n\xFA\x9C\r\n";
}

}  // namespace packtext::testing_support

#endif  // TESTS_BUILT_PROGRAMS_H_
