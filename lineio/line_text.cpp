#include "lineio/line_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lineio/avx2_dispatch.h"

namespace packtext::lineio {

namespace {

#if defined(LINEIO_AVX2_DISPATCH)
// Marks the whole words of 64 bytes 32 bytes at a time, with AVX2; returns the words marked and the
// bytes above 127 among them.
[[gnu::target("avx2")]] int mark_words_avx2(const std::uint8_t* bytes, int n, TextMarks& marks,
                                            std::uint64_t& any) {
  const __m256i carriage_return = _mm256_set1_epi8(static_cast<char>(kCarriageReturn));
  int w = 0;
  for (; 64 * w + 64 <= n; ++w) {
    std::uint64_t cr = 0;
    std::uint64_t high = 0;
    for (int k = 0; k < 2; ++k) {
      const __m256i chunk =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 64 * w + 32 * k));
      cr |= std::uint64_t{static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, carriage_return)))}
            << (32 * k);
      high |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(chunk))} << (32 * k);
    }
    marks.cr[static_cast<std::size_t>(w)] = cr;
    marks.high[static_cast<std::size_t>(w)] = high;
    any |= high;
  }
  return w;
}
#endif

}  // namespace

void mark_text(const std::uint8_t* bytes, int n, TextMarks& marks) {
  marks.words = (n + 63) / 64;
  std::uint64_t any = 0;
  int w = 0;
#if defined(LINEIO_AVX2_DISPATCH)
  if (has_avx2()) w = mark_words_avx2(bytes, n, marks, any);
#endif
  for (; w < marks.words; ++w) {
    std::uint64_t cr = 0;
    std::uint64_t high = 0;
#if defined(__SSE2__)
    const __m128i carriage_return = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
    for (int k = 0; k < 4; ++k) {
      const __m128i chunk =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * w + 16 * k));
      cr |= static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriage_return))))
            << (16 * k);
      high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(chunk)))
              << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
      const std::uint8_t b = bytes[64 * w + k];
      cr |= std::uint64_t{b == kCarriageReturn} << k;
      high |= std::uint64_t{b > 127} << k;
    }
#endif
    if (64 * w + 64 > n) {
      const std::uint64_t inside = (std::uint64_t{1} << (n - 64 * w)) - 1;
      cr &= inside;
      high &= inside;
    }
    marks.cr[static_cast<std::size_t>(w)] = cr;
    marks.high[static_cast<std::size_t>(w)] = high;
    any |= high;
  }
  marks.any_high = any != 0;
}

bool marked_high(const TextMarks& marks, int from, int to) {
  return marked_high_where(marks, from, to, [](int /*p*/) { return true; });
}

}  // namespace packtext::lineio
