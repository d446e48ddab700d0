#include "pack/pack_line.h"

#include <gtest/gtest.h>

#include "tests/line_examples.h"
#include "tests/test_support.h"

namespace pack {
namespace {

using testing_support::bytes_of;
using testing_support::hex;
using testing_support::line_with;

TEST(PackLine, DocumentedExamples) {
  for (const auto& example : testing_support::pack_examples()) {
    lineio::BoundedLine line = line_with(example.input, kLineCapacity);
    pack_line(line);
    EXPECT_EQ(hex(bytes_of(line)), hex(example.expected)) << example.name;
  }
}

}  // namespace
}  // namespace pack
