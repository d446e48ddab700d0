// The fast unpacker over whole lines of a text. A stretch of about 2 KiB is marked at once
// with vector compares: its CRs, which end its lines, and its code bytes, which start its
// items. Each line is then restored by walking its code bytes: the bytes between them are
// copied sixteen at a time, and a pair is one fixed-size copy of its padded phrase. Nothing
// waits on a search for the next item, since the marks already hold it.
//
// While a line's length plus the growth of its pairs so far stays within 160 bytes, no step
// of the six passes can carry it past the capacity, and its items read from the left give
// their result; a line that grows further goes through the six passes instead.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/phrase_dictionary.h"
#include "unpack/padded_phrases.h"
#include "unpack/unpack_line.h"

namespace unpack {

namespace {

// A stretch ends with the line that starts before this many bytes.
inline constexpr int kStretchBytes = 2048;

struct CodeMarks {
  static constexpr int kWords = lineio::kMarkedBytes / 64;
  std::array<std::uint64_t, kWords> cr;    // position p as bit p % 64 of word p / 64
  std::array<std::uint64_t, kWords> code;  // code bytes, 249 to 254
  int words;
};

// Marks the first n bytes (at most kMarkedBytes, readable 64 bytes past n).
void mark_codes(const std::uint8_t* bytes, int n, CodeMarks& marks) {
  marks.words = (n + 63) / 64;
  for (int w = 0; w < marks.words; ++w) {
    std::uint64_t cr = 0;
    std::uint64_t code = 0;
#if defined(__SSE2__)
    const __m128i carriage_return = _mm_set1_epi8(static_cast<char>(lineio::kCarriageReturn));
    // As signed bytes the code bytes 249 to 254 are -7 to -2.
    const __m128i below_codes = _mm_set1_epi8(-8);
    const __m128i above_codes = _mm_set1_epi8(-1);
    for (int k = 0; k < 4; ++k) {
      const __m128i chunk =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 64 * w + 16 * k));
      const unsigned is_code =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(chunk, below_codes))) &
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(chunk, above_codes)));
      cr |= std::uint64_t{static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, carriage_return)))}
            << (16 * k);
      code |= std::uint64_t{is_code} << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
      const std::uint8_t b = bytes[64 * w + k];
      cr |= std::uint64_t{b == lineio::kCarriageReturn} << k;
      code |= std::uint64_t{dictionary::is_code_byte(b)} << k;
    }
#endif
    if (64 * w + 64 > n) {
      const std::uint64_t inside = (std::uint64_t{1} << (n - 64 * w)) - 1;
      cr &= inside;
      code &= inside;
    }
    marks.cr[static_cast<std::size_t>(w)] = cr;
    marks.code[static_cast<std::size_t>(w)] = code;
  }
}

// Restores the line [start, end) of the marked bytes to out, reading its items from the left;
// returns the restored length, or -1 when the line could grow past the capacity.
int restore_line(const std::uint8_t* bytes, int start, int end, const CodeMarks& marks,
                 std::uint8_t* out) {
  // The length the line could reach in the six passes, if no doubled byte were reduced.
  int reach = end - start;
  int n = 0;
  int i = start;
  int w = start / 64;
  std::uint64_t bits =
      marks.code[static_cast<std::size_t>(w)] & (~std::uint64_t{0} << (start % 64));
  for (;;) {
    while (bits == 0) {
      if (++w * 64 >= end) break;
      bits = marks.code[static_cast<std::size_t>(w)];
      // A pair's second byte may open the word.
      if (w * 64 < i) bits &= ~std::uint64_t{1};
    }
    if (bits == 0) break;
    const int p = w * 64 + std::countr_zero(bits);
    if (p >= end) break;
    lineio::copy_run(out + n, bytes + i, p - i);
    n += p - i;
    const std::uint8_t b = bytes[p];
    const std::uint8_t next = bytes[p + 1];
    if (p + 1 < end && next == b) {
      out[n++] = b;  // a doubled code byte
      i = p + 2;
    } else if (p + 1 < end && dictionary::is_index_byte(next)) {
      const int phrase_length = dictionary::kLongestPhrase - (b - dictionary::kFirstCodeByte);
      reach += phrase_length - 2;
      if (reach > kLineCapacity) return -1;
      std::memcpy(out + n, padded_phrase(b, next), dictionary::kLongestPhrase);
      n += phrase_length;
      i = p + 2;
    } else {
      out[n++] = b;  // a lone code byte stays as it is
      i = p + 1;
    }
    // Clears p and, within the word, the byte after it; a following code byte there was
    // taken with p only when i passed it.
    const int bit = p % 64;
    bits &= ~(std::uint64_t{1} << bit);
    if (i == p + 2 && bit < 63) bits &= ~(std::uint64_t{1} << (bit + 1));
  }
  if (i < end) lineio::copy_run(out + n, bytes + i, end - i);
  return n + end - i;
}

}  // namespace

lineio::TextCounts unpack_text(const std::uint8_t* text, int size, std::uint8_t* room,
                               int room_size) {
  lineio::TextCounts counts;
  CodeMarks marks;
  for (;;) {
    const std::uint8_t* bytes = text + counts.taken;
    const int rest = size - counts.taken;
    // A line that starts in the stretch ends within the capacity, or is not taken.
    static_assert(kStretchBytes + kLineCapacity + 1 <= lineio::kMarkedBytes);
    mark_codes(bytes, std::min(rest, kStretchBytes + kLineCapacity + 1), marks);
    lineio::LineWalk walk;
    lineio::start_walk(marks, walk);
    int start = 0;
    int length = 0;
    bool more = true;
    while (walk.next < kStretchBytes) {
      if (room_size - counts.written < kLineCapacity + 2 ||
          !lineio::walk_line(marks, bytes, rest, kLineCapacity, walk, start, length)) {
        more = false;
        break;
      }
      std::uint8_t* out = room + counts.written;
      const int end = start + length;
      int restored = restore_line(bytes, start, end, marks, out);
      if (restored < 0) {
        bool cut = false;
        restored = unpack_bytes(bytes + start, length, out, cut);
        if (cut) lineio::note_cut(counts.cuts, counts.cuts.lines + 1, bytes + start, length);
      }
      ++counts.cuts.lines;
      out[restored] = lineio::kCarriageReturn;
      out[restored + 1] = lineio::kLineFeed;
      counts.written += restored + 2;
    }
    counts.taken += walk.next;
    if (!more || walk.next == 0) return counts;
  }
}

}  // namespace unpack
