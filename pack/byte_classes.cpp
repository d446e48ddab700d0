#include "pack/byte_classes.h"

#include <cstddef>
#include <cstdint>

#include "pack/phrase_automaton.h"

namespace packtext::pack {

#if defined(LINEIO_AVX2_DISPATCH)
// A row's sixteen classes are looked up by the low four bits of the bytes that lie in it: the
// bytes of the row, with the row's bits flipped off, are 0 to 15, and every other byte is
// given its top bit by a saturating add, and looks up 0.
[[gnu::target("avx2")]] void classify_avx2(const std::uint8_t* bytes, int n,
                                           std::uint8_t* classes) {
  // A plain array: std::array<__m256i> draws -Wignored-attributes, an error here.
  __m256i rows[kClassRows.size()];
  for (std::size_t r = 0; r < kClassRows.size(); ++r) {
    rows[r] = _mm256_broadcastsi128_si256(_mm_loadu_si128(
        reinterpret_cast<const __m128i*>(kAutomaton.class_of.data() + 16 * kClassRows[r])));
  }
  const __m256i to_top = _mm256_set1_epi8(0x70);
  for (int i = 0; i < n; i += 32) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
    __m256i c = _mm256_setzero_si256();
    for (std::size_t r = 0; r < kClassRows.size(); ++r) {
      const __m256i in_row =
          _mm256_xor_si256(b, _mm256_set1_epi8(static_cast<char>(16 * kClassRows[r])));
      // 0 to 15 stay below 128; anything above 15 reaches the top bit, saturating.
      const __m256i at = _mm256_adds_epu8(in_row, to_top);
      c = _mm256_or_si256(c, _mm256_shuffle_epi8(rows[r], at));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(classes + i), c);
  }
}
#endif

}  // namespace packtext::pack
