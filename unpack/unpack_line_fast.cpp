// The fast unpacker. Expansions that stay within the capacity give the same line in one
// reading from the left as in the six passes; only growth past 160 bytes makes the pass order
// matter. The line can grow by at most the growth of all its pairs, so when its length plus
// that growth stays within 160 the items are read in one pass, and otherwise the six passes
// run as they are.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/phrase_dictionary.h"
#include "unpack/item_table.h"
#include "unpack/unpack_line.h"

namespace packtext::unpack {

namespace {

using dictionary::kLongestPhrase;

}  // namespace

int unpack_bytes(const std::uint8_t* bytes, int length, std::uint8_t* out, bool& cut) {
  cut = false;
  // The length the line could reach in the six passes, if no doubled byte were reduced.
  int reach = length;
  int n = 0;
  int i = 0;
  while (i < length) {
    // Bytes below 128 stand for themselves: take them sixteen at a time, the line being
    // readable, and dst writable, that far past its end.
#if defined(__SSE2__)
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[n]), chunk);
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    const int plain = high == 0 ? 16 : std::countr_zero(high);
#else
    std::uint64_t words[2] = {};  // NOLINT(modernize-avoid-c-arrays): sixteen bytes
    std::memcpy(words, bytes + i, sizeof words);
    std::memcpy(&out[n], words, sizeof words);
    int plain = 0;
    for (const std::uint64_t word : words) {
      const std::uint64_t high = word & 0x8080808080808080;
      if (high != 0) {
        plain += std::endian::native == std::endian::little ? std::countr_zero(high) / 8
                                                            : std::countl_zero(high) / 8;
        break;
      }
      plain += 8;
    }
#endif
    if (plain >= length - i) return n + length - i;
    n += plain;
    i += plain;
    if (plain == 16) continue;
    const std::uint8_t b = bytes[i];
    if (dictionary::is_code_byte(b) && i + 1 < length) {
      const std::uint8_t next = bytes[i + 1];
      if (next == b) {
        out[n++] = b;
        i += 2;
        continue;
      }
      if (dictionary::is_index_byte(next)) {
        const int table = b - dictionary::kFirstCodeByte;
        const int phrase_length = kLongestPhrase - table;
        reach += phrase_length - 2;
        if (reach > kLineCapacity) {
          // The six passes, for a line that may grow past the capacity.
          return lineio::apply_to_bytes(unpack_line_reference, kLineCapacity, bytes, length, out,
                                        cut);
        }
        std::memcpy(&out[n], padded_phrase(b, next), kLongestPhrase);
        n += phrase_length;
        i += 2;
        continue;
      }
    }
    out[n++] = b;
    ++i;
  }
  return n;
}

bool unpack_line(lineio::BoundedLine& line) {
  std::array<std::uint8_t, kRestoredLineBytes> out;
  bool cut = false;
  const int length = unpack_bytes(line.bytes.data(), line.length, out.data(), cut);
  std::memcpy(line.bytes.data(), out.data(), static_cast<std::size_t>(length));
  line.length = static_cast<std::uint8_t>(length);
  return cut;
}

}  // namespace packtext::unpack
