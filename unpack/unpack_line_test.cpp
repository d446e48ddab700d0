#include "unpack/unpack_line.h"

#include <gtest/gtest.h>

#include "tests/line_examples.h"
#include "tests/test_support.h"

namespace unpack {
namespace {

using testing_support::bytes_of;
using testing_support::hex;
using testing_support::line_with;

TEST(UnpackLine, DocumentedExamples) {
  for (const auto& example : testing_support::unpack_examples()) {
    lineio::BoundedLine line = line_with(example.input, kLineCapacity);
    unpack_line(line);
    EXPECT_EQ(hex(bytes_of(line)), hex(example.expected)) << example.name;
  }
}

TEST(UnpackLine, ExpansionPastTheCapacityLosesTheEnd) {
  lineio::BoundedLine line = line_with(testing_support::repeat('a', 155) + "\xF9\x93", 160);
  expand_pair(line, 0xF9, 156);
  EXPECT_EQ(bytes_of(line), testing_support::repeat('a', 155) + " of t");
}

}  // namespace
}  // namespace unpack
