// The examples of packing and unpacking, shared by the tests of both programs and of
// their fast and step-by-step methods.

#ifndef TESTS_LINE_EXAMPLES_H_
#define TESTS_LINE_EXAMPLES_H_

#include <random>
#include <string>
#include <vector>

namespace packtext::testing_support {

struct LineExample {
  const char* name;
  std::string input;
  std::string expected;
};

// Text lines (at most 255 bytes) and the packed lines they give.
std::vector<LineExample> pack_examples();

// Packed lines (at most 160 bytes) and the text lines they give.
std::vector<LineExample> unpack_examples();

// A text line of 0 to max_length bytes made of phrases (whole, cut or overlapping), code bytes,
// index bytes and other bytes: every case the packer must order right.
std::string random_text_line(std::mt19937& rng, int max_length);

// A packed line of 0 to max_length bytes made of code pairs, doubled and lone code bytes,
// stray index bytes and other bytes.
std::string random_packed_line(std::mt19937& rng, int max_length);

}  // namespace packtext::testing_support

#endif  // TESTS_LINE_EXAMPLES_H_
