// The fast unpacker over whole lines of a text. A chunk of about 1 KiB is marked at once
// with vector compares: its CRs, which end its lines, and its code bytes, which start its
// items. The chunk is then restored by walking both marks as one stream of items: the bytes
// between them are copied wide (lineio::copy_run_wide), and each item, a pair or a line end
// alike, is one fixed-size copy from the item table. Nothing waits on a search for the next
// item or line end, since the marks already hold them, and nothing branches on their kind;
// the lines are checked at their ends, after the walk. Where the processor has AVX-512, the
// place of every item's copies is worked out before the walk, so that no copy waits on the
// one before it (unpack_text_avx512.cpp).
//
// While a line's length plus the growth of its pairs stays within 160 bytes, no step of the
// six passes can carry it past the capacity, and its items read from the left give their
// result; a line that grows further goes through the six passes instead.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "dictionary/phrase_dictionary.h"
#include "lineio/text_marker.h"
#include "lineio/vector_dispatch.h"
#include "unpack/item_table.h"
#include "unpack/text_walk.h"
#include "unpack/unpack_line.h"

namespace packtext::unpack {

namespace {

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
void mark_codes(const std::uint8_t* bytes, int n, CodeMarks& marks, lineio::Vectors vectors) {
  lineio::mark_text_of<CodeBytes>(bytes, n, marks, marks.code.data(), vectors);
}

// Ends the marks at the CR that ends the last line starting in the chunk, and gives its
// position; -1 when the marked bytes do not hold it.
int cut_after_chunk(CodeMarks& marks, const std::uint8_t* bytes, int chunk) {
  // A CR ends that line when the next line starts at the chunk's end or later: a CR from there
  // on, or one just before with an LF after it. Bytes that far are readable when the marks
  // come within a word of them.
  if (64 * marks.words < chunk - 1) return -1;
  const int first = chunk - 1 - (bytes[chunk - 1] == lineio::kLineFeed);
  for (int w = first / 64; w < marks.words; ++w) {
    const auto word = static_cast<std::size_t>(w);
    std::uint64_t crs = marks.cr[word];
    if (w == first / 64) crs &= ~std::uint64_t{0} << (first % 64);
    if (crs != 0) {
      const int bit = std::countr_zero(crs);
      const std::uint64_t kept = ~std::uint64_t{0} >> (63 - bit);
      marks.cr[word] &= kept;
      marks.code[word] &= kept;
      marks.words = w + 1;
      return w * 64 + bit;
    }
  }
  return -1;
}

// What an item writes at most, for each byte of the text it takes: 8 for a pair of 2.
inline constexpr int kGrowth = 4;

// Dst that a walk over the marked bytes can write into: every item and literal run writes
// at most kGrowth bytes for each byte it takes, the walk takes at most the marked bytes and
// the byte after the last, and a literal run's copy reads and writes up to lineio::kWideCopy
// bytes past the run (lineio::copy_run_wide), within the spare bytes past the text. With that
// much dst the walk needs no check of dst.
constexpr int walk_out(int marked_words) {
  return kGrowth * (64 * marked_words + 1) + lineio::kWideCopy;
}
// A walk's results span less than 64 KiB, as LineEnds needs.
static_assert(walk_out(CodeMarks::kWords) < 0x10000);

// A chunk is at least this long; where dst is too short for a walk over it, lines go
// through restore_checked.
inline constexpr int kLeastChunk = 64;

// Otherwise a line is started only with this much dst, so that what it writes, kGrowth bytes
// for each of the fewer than 160 bytes before its CR and the copies' run-over, lands in the
// dst or its spare bytes.
inline constexpr int kLineOut = kGrowth * kLineCapacity + lineio::kWideCopy - lineio::kSpareBytes;
static_assert(kLineOut >= kLineCapacity + 2, "a longest restored line and its CR LF");

// Whether two code bytes stand side by side in the marked bytes: a doubled code byte, for one,
// which never comes of prose, and which the six passes may read otherwise than one reading
// from the left.
bool has_adjacent_codes(const CodeMarks& marks) {
  std::uint64_t adjacent = 0;
  for (int w = 0; w < marks.words; ++w) {
    const auto word = static_cast<std::size_t>(w);
    const std::uint64_t next = w + 1 < marks.words ? marks.code[word + 1] : 0;
    adjacent |= marks.code[word] & (marks.code[word] >> 1 | next << 63);
  }
  return adjacent != 0;
}

#if defined(__wasm_simd128__)
// The SIMD WebAssembly walk keeps where each line ends as the low 16 bits of its address, so
// that dst need not stay in a register through the walk: differences are still exact modulo
// 2^16, as LineEnds needs, once the low bits of dst's own address are taken off.
inline std::uint16_t end_origin(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(at));
}

// That walk reads an item's step as one 32-bit word, a byte a field.
static_assert(sizeof(ItemStep) == 4 && offsetof(ItemStep, written) == 0 &&
              offsetof(ItemStep, taken) == 1 && offsetof(ItemStep, line_end) == 2);
#else
// The rest of a literal run longer than lineio::kWideCopy, as lineio::copy_run_wide copies it.
[[gnu::noinline]] void copy_long_run(std::uint8_t* to, const std::uint8_t* from, int n) {
  lineio::copy_run_wide(to, from, n);
}
#endif

// Restores the lines of the marked bytes into dst from n on, without a single check:
// for marks cut after the chunk without code bytes side by side (has_adjacent_codes), and a
// dst of at least walk_out bytes. Returns the lines it restored, and where the result of each
// ends: ends[k] is where the CR LF of line k went (LineEnds); the bytes after the last line are
// scratch. Whether each line stayed within the capacity is for the caller to check, at the ends.
//
// The items are found word by word in the marks. Each copies the literal run before it wide,
// then its entry's 8 bytes, and a line end moves on only the count of lines, since the kind of
// the next item is as good as random and a branch on it would miss at every line.
int walk_lines(const std::uint8_t* bytes, const CodeMarks& marks,
               std::uint8_t* dst,  // NOLINT(readability-non-const-parameter): the walk writes it
               int n, LineEnds& ends) {
#if defined(__wasm_simd128__)
  // The same walk shaped for V8's code from WebAssembly, which has fewer registers to give than
  // the walk below wants, and spills at every item what the rare long run's copy needs: there
  // binaryen inlines copy_long_run (it has one caller) and its unrolled loop. Here the long run
  // is a plain loop, the walk's state is pointers alone (end_origin), and the step is one load.
  // 15% faster unpack under node 20 than the walk below.
  const std::uint8_t* from = bytes;  // the next byte to copy
  std::uint8_t* out = dst + n;
  std::uint16_t* end_at = ends.data();
  const std::uint8_t* base = bytes;
  const std::uint64_t* cr = marks.cr.data();
  const std::uint64_t* code = marks.code.data();
  const std::uint64_t* const cr_end = cr + marks.words;
  for (; cr != cr_end; ++cr, ++code, base += 64) {
    for (std::uint64_t bits = *code | *cr; bits != 0; bits &= bits - 1) {
      const std::uint8_t* const at = base + std::countr_zero(bits);
      const std::size_t e = item_entry(at[0], at[1]);
      std::uint32_t step;
      std::memcpy(&step, &kItems.step[e], sizeof step);
      const auto run = at - from;
      std::memcpy(out, from, lineio::kWideCopy);
      for (auto k = lineio::kWideCopy; k < run; k += lineio::kOverReadMargin)
        std::memcpy(out + k, from + k, lineio::kOverReadMargin);
      out += run;
      std::memcpy(out, kItems.text[e].data(), dictionary::kLongestPhrase);
      *end_at = end_origin(out);
      out += step & 0xff;
      from = at + ((step >> 8) & 0xff);
      end_at += (step >> 16) & 1;
    }
  }
  return static_cast<int>(end_at - ends.data());
#else
  const std::uint8_t* from = bytes;  // the next byte to copy
  auto to = static_cast<std::size_t>(n);
  std::size_t lines = 0;
  for (int w = 0; w < marks.words; ++w) {
    const auto word = static_cast<std::size_t>(w);
    const std::uint8_t* const base = bytes + 64 * word;
    for (std::uint64_t bits = marks.code[word] | marks.cr[word]; bits != 0; bits &= bits - 1) {
      const std::uint8_t* const at = base + std::countr_zero(bits);
      const std::size_t e = item_entry(at[0], at[1]);
      const ItemStep& step = kItems.step[e];
      const auto run = at - from;
      std::memcpy(dst + to, from, lineio::kWideCopy);
      if (run > lineio::kWideCopy) [[unlikely]]
        copy_long_run(dst + to, from, static_cast<int>(run));
      to += static_cast<std::size_t>(run);
      std::memcpy(dst + to, kItems.text[e].data(), dictionary::kLongestPhrase);
      ends[lines] = static_cast<std::uint16_t>(to);
      to += step.written;
      from = at + step.taken;
      lines -= static_cast<std::size_t>(step.line_end);
    }
  }
  return static_cast<int>(lines);
#endif
}

#if defined(__wasm_simd128__)
// How many of a walk's first lines, in whole groups of 8, are all shorter than the capacity,
// given where the first starts (the low 16 bits of its address, end_origin): the lines the
// check after the walk would pass a line at a time, which took 7% of the unpack under node 20.
int short_line_groups(const LineEnds& ends, int lines, int start) {
  const v128_t two = wasm_i16x8_splat(2);
  const v128_t longest = wasm_i16x8_splat(kLineCapacity - 1);
  v128_t before = wasm_i16x8_splat(static_cast<std::int16_t>(start - 2));  // its last lane counts
  int k = 0;
  for (; k + 8 <= lines; k += 8) {
    const v128_t end = wasm_v128_load(&ends[static_cast<std::size_t>(k)]);
    const v128_t previous = wasm_i16x8_shuffle(before, end, 7, 8, 9, 10, 11, 12, 13, 14);
    const v128_t length = wasm_i16x8_sub(wasm_i16x8_sub(end, previous), two);
    if (wasm_v128_any_true(wasm_u16x8_gt(length, longest))) break;
    before = end;
  }
  return k;
}
#endif

// Where line k (from 0) of the marked bytes starts: after the CR of line k - 1.
int start_of_line(const CodeMarks& marks, const std::uint8_t* bytes, int k) {
  if (k == 0) return 0;
  int before = 0;  // CRs in the words before
  for (int w = 0; w < marks.words; ++w) {
    std::uint64_t crs = marks.cr[static_cast<std::size_t>(w)];
    const int count = std::popcount(crs);
    if (before + count >= k) {
      for (int skip = k - 1 - before; skip > 0; --skip) crs &= crs - 1;
      const int cr = w * 64 + std::countr_zero(crs);
      return cr + 1 + (bytes[cr + 1] == lineio::kLineFeed);
    }
    before += count;
  }
  return 0;  // not reached: the marks end k lines
}

// How a checked walk over a chunk ended.
enum class Walked : std::uint8_t {
  chunk,      // it took every line that starts in the chunk
  dst,        // dst has less than kLineOut bytes left
  not_taken,  // the next line reaches the capacity, or its CR is not in the marked bytes
};

// Restores the lines of the marked bytes from position from, a line's start, into dst,
// each with a CR LF, and counts what it took, wrote and cut, checking every item: a line that
// reaches the capacity stops it, a line that grew past 160 bytes or holds a doubled code byte
// is redone through the six passes, and a dst too full for another line stops it. The marks
// end at the chunk's last CR when chunk_cr, its position, is not -1. The items are read as
// walk_lines reads them.
Walked restore_checked(const std::uint8_t* bytes, const CodeMarks& marks, int chunk_cr, int from,
                       std::uint8_t* dst, int dst_capacity, lineio::TextCounts& counts) {
  int start = from;         // the line's first byte
  int i = from;             // the next byte of the line to copy
  int n = counts.written;   // the next byte of dst
  int line_out = n;         // where the line's result starts
  bool six_passes = false;  // the line holds a doubled code byte
  std::int64_t lines = 0;
  const int dst_end = dst_capacity - kLineOut;  // the last start of a line
  const auto stop = [&](Walked walked) {
    counts.taken += start;
    counts.written = line_out;
    counts.notes.lines += lines;
    return walked;
  };
  if (n > dst_end) return stop(Walked::dst);
  for (int w = from / 64; w < marks.words; ++w) {
    const auto word = static_cast<std::size_t>(w);
    std::uint64_t bits = marks.code[word] | marks.cr[word];
    if (w == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
    for (; bits != 0; bits &= bits - 1) {
      const int p = w * 64 + std::countr_zero(bits);
      // As split_line would find the line: shorter than the capacity. Stopping here also keeps
      // what it writes within kLineOut.
      if (p - start >= kLineCapacity) return stop(Walked::not_taken);
      const std::size_t e = item_entry(bytes[p], bytes[p + 1]);
      const ItemStep& step = kItems.step[e];
      const int out = n + p - i;  // where the item's bytes go
      if (step.line_end == 0) {
        lineio::copy_run_wide(dst + n, bytes + i, p - i);
        std::memcpy(dst + out, kItems.text[e].data(), dictionary::kLongestPhrase);
        n = out + step.written;
        i = p + step.taken;
        six_passes = six_passes || step.six_passes;
        continue;
      }
      const int length = p - start;
      if (out - line_out > kLineCapacity || six_passes) {
        bool cut = false;
        n = line_out + unpack_bytes(bytes + start, length, dst + line_out, cut);
        if (cut) {
          lineio::note_line(counts.notes.cut, counts.notes.lines + lines + 1, bytes + start,
                            length);
        }
      } else {
        lineio::copy_run_wide(dst + n, bytes + i, p - i);
        n = out;
      }
      dst[n] = lineio::kCarriageReturn;
      dst[n + 1] = lineio::kLineFeed;
      n += 2;
      start = i = p + step.taken;
      line_out = n;
      six_passes = false;
      ++lines;
      if (n > dst_end) return stop(Walked::dst);
    }
  }
  return stop(chunk_cr >= 0 ? Walked::chunk : Walked::not_taken);
}

// Restores the lines of a chunk, marked and cut after it: all at once by walk_lines (or its
// AVX-512 form) where every line's result is shorter than 160 bytes; otherwise by the walk to
// the first line that is not, and from there by restore_checked. Without a doubled code byte no
// item restores fewer bytes than it takes, so a line that reaches the capacity in the packed text
// has a result of 160 bytes or more too.
Walked restore_chunk(const std::uint8_t* bytes, const CodeMarks& marks, int chunk_cr,
                     std::uint8_t* dst, int dst_capacity, lineio::TextCounts& counts,
                     [[maybe_unused]] bool listed) {
  int from = 0;
  if (dst_capacity - counts.written >= walk_out(marks.words)) {
    LineEnds ends;
    int lines = -1;
#if defined(LINEIO_AVX512_DISPATCH)
    if (listed) lines = walk_lines_avx512(bytes, marks, dst, counts.written, ends);
#endif
    if (!listed && !has_adjacent_codes(marks))
      lines = walk_lines(bytes, marks, dst, counts.written, ends);
    if (lines < 0) return restore_checked(bytes, marks, chunk_cr, 0, dst, dst_capacity, counts);
#if defined(__wasm_simd128__)
    const int origin = end_origin(dst);
    int k = short_line_groups(ends, lines, origin + counts.written);
    if (k > 0) {
      counts.written += static_cast<std::uint16_t>(ends[static_cast<std::size_t>(k - 1)] + 2 -
                                                   origin - counts.written);
    }
#else
    const int origin = 0;
    int k = 0;
#endif
    for (; k < lines; ++k) {
      const int length =
          static_cast<std::uint16_t>(ends[static_cast<std::size_t>(k)] - origin - counts.written);
      if (length >= kLineCapacity) break;
      counts.written += length + 2;
    }
    counts.notes.lines += k;
    if (k == lines) {
      counts.taken += chunk_cr >= 0 ? chunk_cr + 1 + (bytes[chunk_cr + 1] == lineio::kLineFeed)
                                    : start_of_line(marks, bytes, lines);
      return chunk_cr >= 0 ? Walked::chunk : Walked::not_taken;
    }
    // Line k may have grown past the capacity, or reached it in the packed text.
    from = start_of_line(marks, bytes, k);
  }
  return restore_checked(bytes, marks, chunk_cr, from, dst, dst_capacity, counts);
}

// Near the end of dst, the lines go one at a time through unpack_bytes, which writes at
// most kRestoredLineBytes bytes past where a line starts, for as long as dst keeps space for a
// longest line.
void restore_to_dst_end(const std::uint8_t* text, int size, std::uint8_t* dst, int dst_capacity,
                        lineio::TextCounts& counts) {
  int length = 0;
  int next = 0;
  while (
      dst_capacity - counts.written >= kLineCapacity + 2 &&
      lineio::split_line(text + counts.taken, size - counts.taken, kLineCapacity, length, next)) {
    bool cut = false;
    const std::uint8_t* line = text + counts.taken;
    std::uint8_t* out = dst + counts.written;
    const int restored = unpack_bytes(line, length, out, cut);
    out[restored] = lineio::kCarriageReturn;
    out[restored + 1] = lineio::kLineFeed;
    ++counts.notes.lines;
    if (cut) lineio::note_line(counts.notes.cut, counts.notes.lines, line, length);
    counts.taken += next;
    counts.written += restored + 2;
  }
}

}  // namespace

lineio::TextCounts unpack_text(const std::uint8_t* text, int size, std::uint8_t* dst,
                               int dst_capacity) {
  return unpack_text_with(text, size, dst, dst_capacity, lineio::best_vectors());
}

lineio::TextCounts unpack_text_with(const std::uint8_t* text, int size, std::uint8_t* dst,
                                    int dst_capacity, lineio::Vectors vectors) {
  lineio::TextCounts counts;
  CodeMarks marks;
  const bool listed = vectors == lineio::Vectors::avx512;
  for (;;) {
    // A line that starts in a chunk ends within the capacity, or is not taken.
    const int rest = size - counts.taken;
    const std::uint8_t* bytes = text + counts.taken;
    // Near the end of dst, a chunk as long as one walk can write into what is left.
    const int chunk = std::clamp(
        (dst_capacity - counts.written - lineio::kWideCopy) / kGrowth - (kLineCapacity + 1) - 64,
        kLeastChunk, kChunkBytes);
    mark_codes(bytes, std::min(rest - 1, chunk + kLineCapacity + 1), marks, vectors);
    const int chunk_cr = cut_after_chunk(marks, bytes, chunk);
    const Walked walked = restore_chunk(bytes, marks, chunk_cr, dst, dst_capacity, counts, listed);
    if (walked == Walked::chunk) continue;
    if (walked == Walked::dst) restore_to_dst_end(text, size, dst, dst_capacity, counts);
    return counts;
  }
}

}  // namespace packtext::unpack
