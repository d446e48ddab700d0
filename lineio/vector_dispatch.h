// Where the codecs build vector code for AVX2, and for AVX-512, beside their baseline, and
// whether this processor runs it. Such code lives only in functions of its own, marked
// [[gnu::target(...)]], that are called when has_avx2() or has_avx512() says so;
// everything else stays baseline code, so the programs run on any processor of their target.
// The codecs take the vector code they run as a Vectors, so that the tests can run each kind
// this processor has.

#ifndef LINEIO_VECTOR_DISPATCH_H_
#define LINEIO_VECTOR_DISPATCH_H_

#include <cstdint>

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

// The vector code a codec runs, each kind with the instructions of those before it: the
// target's baseline (SSE2 on x86-64; none in the portable build), AVX2, and AVX-512 with AVX2.
// A codec without code of its own for a kind runs that of the kind before.
enum class Vectors : std::uint8_t { baseline, avx2, avx512 };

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

// The most of them that this build and processor have.
inline Vectors best_vectors() {
  if (!has_avx2()) return Vectors::baseline;
  return has_avx512() ? Vectors::avx512 : Vectors::avx2;
}

}  // namespace packtext::lineio

#endif  // LINEIO_VECTOR_DISPATCH_H_
