// The fast unpacker over whole lines of a text. A chunk of about 2 KiB is marked at once
// with vector compares: its CRs, which end its lines, and its code bytes, which start its
// items. The chunk is then restored by walking both marks as one stream: the bytes between
// them are copied wide (lineio::copy_run_wide), a pair is one fixed-size copy of its
// padded phrase, and a CR ends a line. Nothing waits on a search for the next item or line
// end, since the marks already hold them.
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
#include "lineio/text_marker.h"
#include "unpack/padded_phrases.h"
#include "unpack/unpack_line.h"

namespace packtext::unpack {

namespace {

// A chunk ends with the line that starts before this many bytes.
inline constexpr int kChunkBytes = 2048;

// The marks of a chunk: its bytes and those of the longest line that starts in it, to its CR.
struct CodeMarks {
  static constexpr int kWords = (kChunkBytes + kLineCapacity + 1 + 63) / 64;
  std::array<std::uint64_t, kWords> cr;    // position p as bit p % 64 of word p / 64
  std::array<std::uint64_t, kWords> code;  // code bytes, 249 to 254
  int words;
};

// The code bytes, 249 to 254: as signed bytes, -7 to -2.
struct CodeBytes {
  static bool of(std::uint8_t b) { return dictionary::is_code_byte(b); }
#if defined(__SSE2__)
  static __m128i in(__m128i bytes) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-8)),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(-1)));
  }
#endif
#if defined(LINEIO_AVX2_DISPATCH)
  [[gnu::target("avx2")]] static __m256i in(__m256i bytes) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(-8)),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8(-1), bytes));
  }
#endif
};

// Marks the first n bytes (at most the marks' bytes, readable lineio::kMarkReach bytes past n).
void mark_codes(const std::uint8_t* bytes, int n, CodeMarks& marks) {
  lineio::mark_text_of<CodeBytes>(bytes, n, marks, marks.code.data());
}

// The literal runs between items are copied wide (lineio::copy_run_wide), reading and writing
// up to lineio::kWideCopy bytes past the run: within the spare bytes past the text, and past
// the room, since a line's run ends within the capacity of where the line starts, and a line
// starts only with room for a longest one.
static_assert(kLineCapacity + lineio::kWideCopy <= lineio::kSpareBytes);

// Restores the lines that start in the first kChunkBytes of the marked bytes, rest bytes
// of text in all, into the room, each with a CR LF, for as long as the room keeps space for a
// longest line; counts what it took, wrote and cut. The marks' CRs and code bytes are walked
// as one stream of events: a CR ends a line, a code byte starts an item. Returns true when
// it took every line that starts in the chunk, false when it stopped before one.
bool restore_chunk(const std::uint8_t* bytes, int rest, const CodeMarks& marks, std::uint8_t* room,
                   int room_size, lineio::TextCounts& counts) {
  int start = 0;            // the line's first byte
  int i = 0;                // the next byte of the line to copy
  int n = counts.written;   // the next byte of the room
  int line_out = n;         // where the line's result starts
  int growth = 0;           // what its pairs so far add to its length
  bool six_passes = false;  // it may grow past the capacity
  const int taken = counts.taken;
  if (room_size - n < kLineCapacity + 2) return false;
  for (int w = 0; w < marks.words; ++w) {
    const auto word = static_cast<std::size_t>(w);
    const std::uint64_t crs = marks.cr[word];
    for (std::uint64_t bits = marks.code[word] | crs; bits != 0; bits &= bits - 1) {
      const int bit = std::countr_zero(bits);
      const int p = w * 64 + bit;
      if (p < i) continue;  // the second byte of a doubled code byte
      if ((crs >> bit & 1) != 0) {
        // As split_line would find the line: shorter than the capacity, with the byte after
        // its CR in the text.
        const int length = p - start;
        if (length >= kLineCapacity || p + 1 >= rest) return false;
        if (six_passes || length + growth > kLineCapacity) {
          bool cut = false;
          n = line_out + unpack_bytes(bytes + start, length, room + line_out, cut);
          if (cut)
            lineio::note_line(counts.notes.cut, counts.notes.lines + 1, bytes + start, length);
        } else {
          lineio::copy_run_wide(room + n, bytes + i, p - i);
          n += p - i;
        }
        room[n] = lineio::kCarriageReturn;
        room[n + 1] = lineio::kLineFeed;
        n += 2;
        start = i = p + 1 + (bytes[p + 1] == lineio::kLineFeed);
        ++counts.notes.lines;
        counts.taken = taken + start;
        counts.written = line_out = n;
        growth = 0;
        six_passes = false;
        if (start >= kChunkBytes) return true;
        if (room_size - n < kLineCapacity + 2) return false;
        continue;
      }
      if (six_passes) continue;
      // A line that reaches the capacity is not taken: stop before it writes past its room.
      if (p - start >= kLineCapacity) return false;
      lineio::copy_run_wide(room + n, bytes + i, p - i);
      n += p - i;
      const std::uint8_t b = bytes[p];
      const std::uint8_t next = bytes[p + 1];
      if (next == b) {
        room[n++] = b;  // a doubled code byte
        i = p + 2;
      } else if (dictionary::is_index_byte(next)) {
        const int phrase_length = dictionary::kLongestPhrase - (b - dictionary::kFirstCodeByte);
        growth += phrase_length - 2;
        // The line reaches at least past this pair.
        if (p + 2 - start + growth > kLineCapacity) {
          six_passes = true;
          continue;
        }
        std::memcpy(room + n, padded_phrase(b, next), dictionary::kLongestPhrase);
        n += phrase_length;
        i = p + 2;
      } else {
        room[n++] = b;  // a lone code byte stays as it is, even before the CR
        i = p + 1;
      }
    }
  }
  return false;  // the line has no CR within the capacity, or the text ends first
}

}  // namespace

lineio::TextCounts unpack_text(const std::uint8_t* text, int size, std::uint8_t* room,
                               int room_size) {
  lineio::TextCounts counts;
  CodeMarks marks;
  // A line that starts in a chunk ends within the capacity, or is not taken.
  do {
    const int rest = size - counts.taken;
    mark_codes(text + counts.taken, std::min(rest, kChunkBytes + kLineCapacity + 1), marks);
  } while (restore_chunk(text + counts.taken, size - counts.taken, marks, room, room_size, counts));
  return counts;
}

}  // namespace packtext::unpack
