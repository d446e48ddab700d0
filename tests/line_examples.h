// The documented packing and unpacking examples, shared by the tests of both programs and of
// their fast and step-by-step methods.

#ifndef TESTS_LINE_EXAMPLES_H_
#define TESTS_LINE_EXAMPLES_H_

#include <string>
#include <vector>

namespace testing_support {

struct LineExample {
  const char* name;
  std::string input;
  std::string expected;
};

// Text lines (at most 255 bytes) and the packed lines they give.
std::vector<LineExample> pack_examples();

// Packed lines (at most 160 bytes) and the text lines they give.
std::vector<LineExample> unpack_examples();

}  // namespace testing_support

#endif  // TESTS_LINE_EXAMPLES_H_
