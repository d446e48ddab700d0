#include "pack/byte_classes.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "pack/phrase_automaton.h"

namespace packtext::pack {
namespace {

// Every byte at every place of a vector: the lookup by rows must give the table's class.
TEST(ByteClasses, VectorLookupGivesTheTablesClass) {
#if defined(LINEIO_AVX2_DISPATCH)
  if (!lineio::has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::array<std::uint8_t, 256 * 33> bytes{};
  // Of period 257, prime to 32: each byte comes at each place of a vector.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 257);
  std::array<std::uint8_t, bytes.size()> classes{};
  classify_avx2(bytes.data(), static_cast<int>(bytes.size()), classes.data());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(classes[i], kAutomaton.class_of[bytes[i]]) << "byte " << int{bytes[i]};
  }
#else
  GTEST_SKIP() << "no AVX2 code in this build";
#endif
}

}  // namespace
}  // namespace packtext::pack
