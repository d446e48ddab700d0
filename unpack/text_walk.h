// What the fast unpacker over whole lines (unpack_text_fast.cpp) shares with its AVX-512 walk,
// which is built in a file of its own (unpack_text_avx512.cpp): the marks of a chunk, the list
// of where its lines end, and the walk itself.

#ifndef UNPACK_TEXT_WALK_H_
#define UNPACK_TEXT_WALK_H_

#include <array>
#include <cstdint>

#include "lineio/vector_dispatch.h"
#include "unpack/unpack_line.h"

namespace packtext::unpack {

// A chunk ends with the line that starts before this many bytes, or fewer near the end of the
// dst.
inline constexpr int kChunkBytes = 1024;

// The marks of a chunk: its bytes and those of the longest line that starts in it, to its CR.
struct CodeMarks {
  static constexpr int kWords = (kChunkBytes + kLineCapacity + 1 + 63) / 64;
  std::array<std::uint64_t, kWords> cr;    // position p as bit p % 64 of word p / 64
  std::array<std::uint64_t, kWords> code;  // code bytes, 249 to 254
  int words;
};

// The bytes the marks can hold, and so the most items, and lines, of a chunk.
inline constexpr int kMarkedBytes = CodeMarks::kWords * 64;

// Where the result of each line ends in dst, as the low 16 bits: a chunk's results span
// less than 64 KiB, so the differences of two ends are exact modulo 2^16. Two bytes an end
// keep the walk's data within the first-level cache.
using LineEnds = std::array<std::uint16_t, kMarkedBytes + 32>;

#if defined(LINEIO_AVX512_DISPATCH)
// walk_lines (unpack_text_fast.cpp) on AVX-512, for a processor that has it: the same lines,
// line ends and writes, for the same marks and dst. Returns -1, having written nothing, where
// two code bytes stand side by side, as has_adjacent_codes finds them.
int walk_lines_avx512(const std::uint8_t* bytes, const CodeMarks& marks, std::uint8_t* dst, int n,
                      LineEnds& ends);
#endif

}  // namespace packtext::unpack

#endif  // UNPACK_TEXT_WALK_H_
