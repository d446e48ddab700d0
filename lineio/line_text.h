// What the line codecs share with the line layer, and nothing of files: the line-end bytes,
// the over-read margin, the lines of a chunk of buffered text (one at a time with
// split_line, many at a time with text marks), and what a codec took, wrote and cut of such
// a text. The codecs include this header and bounded_line.h, never the file layer.

#ifndef LINEIO_LINE_TEXT_H_
#define LINEIO_LINE_TEXT_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lineio/bounded_line.h"
#include "lineio/line_notes.h"

namespace packtext::lineio {

inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kControlZ = 26;

// How far past the end of a line or a text the codecs and split_line may read, and past the
// end of what they write they may write: their 16-byte vector loads and stores run over. Safe
// because every buffer they are given keeps that much beyond: a line's storage is 255 bytes,
// so the 160-byte line of the unpacker has space to spare and the packer's copies of a line
// add the margin; the line files keep kSpareBytes past their requests.
inline constexpr int kOverReadMargin = 16;

// What a text handed to a codec stays readable, and its dst writable, past their sizes:
// a longest line and the margin.
inline constexpr int kSpareBytes = kMaxLineCapacity + kOverReadMargin;

// Copies n bytes kOverReadMargin at a time: from is readable, and to writable, that far past
// the n, and later writes replace what lands beyond it. Most runs between phrases are short:
// the first copy goes whatever the n.
inline void copy_run(std::uint8_t* to, const std::uint8_t* from, int n) {
  int k = 0;
  do {
    std::memcpy(to + k, from + k, kOverReadMargin);
    k += kOverReadMargin;
  } while (k < n);
}

// The wide copy: what copy_run does, with a first copy of kWideCopy bytes, which takes most
// runs between items of a packed line without a loop. It reads and writes up to kWideCopy
// bytes past the n, more than the over-read margin: a caller says why it may.
inline constexpr int kWideCopy = 2 * kOverReadMargin;

inline void copy_run_wide(std::uint8_t* to, const std::uint8_t* from, int n) {
  std::memcpy(to, from, kWideCopy);
  for (int k = kWideCopy; k < n; k += kOverReadMargin)
    std::memcpy(to + k, from + k, kOverReadMargin);
}

// The first line of size bytes of text, where the text holds the line, its CR and the byte
// after the CR (which tells whether an LF belongs to the line end), and the line is shorter
// than the capacity: gives the line's length and where the next line starts. The text is
// readable kOverReadMargin bytes past size. Most lines are found this way, with one search.
inline bool split_line(const std::uint8_t* text, int size, int capacity, int& length, int& next) {
  const int limit = std::min(size, capacity);
#if defined(__SSE2__)
  // A vector of bytes at a time, inline: most lines are short.
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  int k = 0;
  unsigned hits = 0;
  for (; k < limit; k += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
    hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr)));
    if (hits != 0) break;
  }
  if (hits == 0) return false;
  length = k + std::countr_zero(hits);
  if (length >= limit) return false;
#else
  if (limit <= 0) return false;
  const void* cr = std::memchr(text, kCarriageReturn, static_cast<std::size_t>(limit));
  if (cr == nullptr) return false;
  length = static_cast<int>(static_cast<const std::uint8_t*>(cr) - text);
#endif
  const int after = length + 1;
  if (after >= size) return false;
  next = after + (text[after] == kLineFeed);
  return true;
}

// The first LF of bytes [start, end) that is not the second byte of a CR LF: at start itself, or
// after a byte other than a CR; end when there is none. Reads nothing past end.
inline int find_stray_lf(const std::uint8_t* bytes, int start, int end) {
  if (start >= end) return end;
  if (bytes[start] == kLineFeed) return start;
  int k = start + 1;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLineFeed));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  for (; k + 16 <= end; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k - 1));
    const auto stray = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(here, lf))));
    if (stray != 0) return k + std::countr_zero(stray);
  }
#endif
  for (; k < end; ++k) {
    if (bytes[k] == kLineFeed && bytes[k - 1] != kCarriageReturn) return k;
  }
  return end;
}

// Takes out every CR of n bytes of converted lines, where each CR is the start of a CR LF:
// the lines then end with LF. Returns the bytes left.
inline int drop_crs(std::uint8_t* bytes, int n) {
  int to = 0;
  for (int from = 0; from < n;) {
    void* cr = std::memchr(bytes + from, kCarriageReturn, static_cast<std::size_t>(n - from));
    const int stop = cr != nullptr ? static_cast<int>(static_cast<std::uint8_t*>(cr) - bytes) : n;
    if (to != from) std::memmove(bytes + to, bytes + from, static_cast<std::size_t>(stop - from));
    to += stop - from;
    from = stop + 1;
  }
  return to;
}

// What a codec took of a text and wrote in its dst, and the lines it took, counted from 1 in
// this text, with those it cut.
struct TextCounts {
  int taken = 0;
  int written = 0;
  LineNotes notes;
};

// Lines found many at a time: the CRs of a chunk of buffered text, marked as sets of positions
// (lineio/text_marker.h), and the lines that they end, walked one after another as split_line
// would find them.

// A walk over the lines of a marked text, from its start.
struct LineWalk {
  int next = 0;  // where the next line starts
  int word = 0;
  std::uint64_t crs = 0;  // the CRs of that word not yet passed
};

// The walk takes any marks that hold the CRs as the text marker leaves them, in cr and words.
template <typename Marks>
inline void start_walk(const Marks& marks, LineWalk& walk) {
  walk = {0, 0, marks.words > 0 ? marks.cr[0] : 0};
}

// The next line of the text, of size bytes in all, when split_line would find it there with
// the capacity: gives its start and length and steps past it; otherwise returns false and
// leaves the walk where it was. The CR that ends it must lie in the marked bytes.
template <typename Marks>
inline bool walk_line(const Marks& marks, const std::uint8_t* bytes, int size, int capacity,
                      LineWalk& walk, int& start, int& length) {
  LineWalk at = walk;
  // Every CR ends a line, so the next CR ends this one.
  while (at.crs == 0 && ++at.word < marks.words)
    at.crs = marks.cr[static_cast<std::size_t>(at.word)];
  if (at.crs == 0) return false;
  const int cr = at.word * 64 + std::countr_zero(at.crs);
  if (cr - at.next >= capacity || cr + 1 >= size) return false;
  at.crs &= at.crs - 1;
  start = at.next;
  length = cr - at.next;
  at.next = cr + 1 + (bytes[cr + 1] == kLineFeed);
  walk = at;
  return true;
}

}  // namespace packtext::lineio

#endif  // LINEIO_LINE_TEXT_H_
