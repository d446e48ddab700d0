// The byte classes of the packer's automaton for a run of text at once, looked up 32
// bytes at a time with AVX2 byte shuffles: a scan that reads them spares a load a byte. Built
// only where the AVX2 code is (lineio/vector_dispatch.h), and run only where the processor has
// it.

#ifndef PACK_BYTE_CLASSES_H_
#define PACK_BYTE_CLASSES_H_

#include <cstdint>

#include "lineio/vector_dispatch.h"

namespace packtext::pack {

#if defined(LINEIO_AVX2_DISPATCH)
// Sets classes[i] to kAutomaton.class_of[bytes[i]] for i below n, a multiple of 32.
void classify_avx2(const std::uint8_t* bytes, int n, std::uint8_t* classes);
#endif

}  // namespace packtext::pack

#endif  // PACK_BYTE_CLASSES_H_
