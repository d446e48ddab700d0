// Where the codecs build vector code for AVX2, and for AVX-512, beside their baseline, and
// whether this processor runs it. Such code lives only in functions of its own, marked
// [[gnu::target(...)]], that are called when has_avx2() or has_avx512() says so;
// everything else stays baseline code, so the programs run on any processor of their target.

#ifndef LINEIO_VECTOR_DISPATCH_H_
#define LINEIO_VECTOR_DISPATCH_H_

// x86-64 with a compiler that takes the target attribute (g++, clang, MinGW-w64 g++): the
// AVX2 code and the AVX-512 code are built.
#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__)
#define LINEIO_AVX2_DISPATCH
#define LINEIO_AVX512_DISPATCH
// The AVX-512 the codecs use: byte and word instructions, and compress.
#define LINEIO_AVX512_TARGET "avx512f,avx512bw,avx512vbmi2"
#include <immintrin.h>
#endif

namespace packtext::lineio {

// What the compiler's support library found at start-up, which covers the operating
// system's saving of the AVX state as well: one load.
inline bool has_avx2() {
#if defined(LINEIO_AVX2_DISPATCH)
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

// The features of LINEIO_AVX512_TARGET.
inline bool has_avx512() {
#if defined(LINEIO_AVX512_DISPATCH)
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512vbmi2") != 0;
#else
  return false;
#endif
}

}  // namespace packtext::lineio

#endif  // LINEIO_VECTOR_DISPATCH_H_
