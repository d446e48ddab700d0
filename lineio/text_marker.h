// The text marker: marks the CRs of a text and its bytes of one class as sets of positions,
// 64 to a word (position p as bit p % 64 of word p / 64), 32 bytes at a time with AVX2 where
// the caller's Vectors have it, 16 with SSE2, one by one otherwise. The packer marks the bytes
// above 127, the unpacker the code bytes. A class is a type with
//
//   static bool of(std::uint8_t b);                            whether b is of the class
//   static __m128i in(__m128i bytes);                          SSE2: the top bit of each byte
//   [[gnu::target("avx2")]] static __m256i in(__m256i bytes);  set where it is; AVX2 the same
//
// The marks are any struct with cr, an array of words, and words, their count.

#ifndef LINEIO_TEXT_MARKER_H_
#define LINEIO_TEXT_MARKER_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lineio/line_text.h"
#include "lineio/vector_dispatch.h"

namespace packtext::lineio {

// The bytes above 127.
struct HighBytes {
  static bool of(std::uint8_t b) { return b > 127; }
#if defined(__SSE2__)
  static __m128i in(__m128i bytes) {
    return bytes;
  }
#endif
#if defined(LINEIO_AVX2_DISPATCH)
  [[gnu::target("avx2")]] static __m256i in(__m256i bytes) {
    return bytes;
  }
#endif
};

#if defined(LINEIO_AVX2_DISPATCH)
// The whole words of 64 bytes, 32 bytes at a time; returns the words marked.
template <typename Class, typename Marks>
[[gnu::target("avx2")]] int mark_words_avx2(const std::uint8_t* bytes, int n, Marks& marks,
                                            std::uint64_t* of_class, std::uint64_t& any) {
  const __m256i carriage_return = _mm256_set1_epi8(static_cast<char>(kCarriageReturn));
  int w = 0;
  for (; 64 * w + 64 <= n; ++w) {
    std::uint64_t cr = 0;
    std::uint64_t marked = 0;
    for (int k = 0; k < 2; ++k) {
      const __m256i chunk =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 64 * w + 32 * k));
      cr |= std::uint64_t{static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, carriage_return)))}
            << (32 * k);
      marked |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(Class::in(chunk)))}
                << (32 * k);
    }
    marks.cr[static_cast<std::size_t>(w)] = cr;
    of_class[w] = marked;
    any |= marked;
  }
  return w;
}
#endif

// The marker reads whole words: up to this many bytes past a text, which its spare bytes hold.
inline constexpr int kMarkReach = 63;
static_assert(kMarkReach <= kSpareBytes);

// Marks the first n bytes of a text (at most what the marks hold, readable kMarkReach bytes
// past n) on the vectors, which the processor must have: the CRs in marks.cr and the bytes of
// the class in of_class; returns the bits of the class or-ed together, which are 0 when the
// text has none.
template <typename Class, typename Marks>
std::uint64_t mark_text_of(const std::uint8_t* bytes, int n, Marks& marks, std::uint64_t* of_class,
                           [[maybe_unused]] Vectors vectors) {
  marks.words = (n + 63) / 64;
  std::uint64_t any = 0;
  int w = 0;
#if defined(LINEIO_AVX2_DISPATCH)
  if (vectors != Vectors::baseline) w = mark_words_avx2<Class>(bytes, n, marks, of_class, any);
#endif
  for (; w < marks.words; ++w) {
    std::uint64_t cr = 0;
    std::uint64_t marked = 0;
#if defined(__SSE2__)
    const __m128i carriage_return = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
    for (int k = 0; k < 4; ++k) {
      const __m128i chunk =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * w + 16 * k));
      cr |= std::uint64_t{static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriage_return)))}
            << (16 * k);
      marked |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(Class::in(chunk)))}
                << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
      const std::uint8_t b = bytes[64 * w + k];
      cr |= std::uint64_t{b == kCarriageReturn} << k;
      marked |= std::uint64_t{Class::of(b)} << k;
    }
#endif
    if (64 * w + 64 > n) {
      const std::uint64_t inside = (std::uint64_t{1} << (n - 64 * w)) - 1;
      cr &= inside;
      marked &= inside;
    }
    marks.cr[static_cast<std::size_t>(w)] = cr;
    of_class[w] = marked;
    any |= marked;
  }
  return any;
}

// The packer's marks: the CRs and the bytes above 127 of up to kBytes bytes of text.
template <int kBytes>
struct TextMarks {
  static constexpr int kWords = (kBytes + 63) / 64;
  std::array<std::uint64_t, kWords> cr;    // position p as bit p % 64 of word p / 64
  std::array<std::uint64_t, kWords> high;  // bytes above 127
  int words;
  bool any_high;
};

template <int kBytes>
void mark_text(const std::uint8_t* bytes, int n, TextMarks<kBytes>& marks, Vectors vectors) {
  marks.any_high = mark_text_of<HighBytes>(bytes, n, marks, marks.high.data(), vectors) != 0;
}

// Whether positions [from, to) of the marked bytes hold a byte above 127 at a position p for
// which is(p) holds; is is asked of each such byte in order, from the left.
template <typename Marks, typename Is>
bool marked_high_where(const Marks& marks, int from, int to, Is is) {
  for (int p = from; p < to; p = (p / 64 + 1) * 64) {
    std::uint64_t bits = marks.high[static_cast<std::size_t>(p / 64)] >> (p % 64);
    if (to - p < 64) bits &= (std::uint64_t{1} << (to - p)) - 1;
    for (; bits != 0; bits &= bits - 1) {
      if (is(p + std::countr_zero(bits))) return true;
    }
  }
  return false;
}

}  // namespace packtext::lineio

#endif  // LINEIO_TEXT_MARKER_H_
