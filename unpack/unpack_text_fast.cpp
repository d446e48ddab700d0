// The fast unpacker over whole lines of a text. A chunk of about 1 KiB is marked at once
// with vector compares: its CRs, which end its lines, and its code bytes, which start its
// items. The chunk is then restored by walking both marks as one stream of items: the bytes
// between them are copied wide (lineio::copy_run_wide), and each item, a pair or a line end
// alike, is one fixed-size copy from the item table. Nothing waits on a search for the next
// item or line end, since the marks already hold them, and nothing branches on their kind;
// the lines are checked at their ends, after the walk. Where the processor has AVX-512, the
// place of every item's copies is worked out before the walk, so that no copy waits on the
// one before it.
//
// While a line's length plus the growth of its pairs stays within 160 bytes, no step of the
// six passes can carry it past the capacity, and its items read from the left give their
// result; a line that grows further goes through the six passes instead.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/phrase_dictionary.h"
#include "lineio/text_marker.h"
#include "lineio/vector_dispatch.h"
#include "unpack/item_table.h"
#include "unpack/unpack_line.h"

namespace packtext::unpack {

namespace {

// A chunk ends with the line that starts before this many bytes, or fewer near the end of the
// room.
inline constexpr int kChunkBytes = 1024;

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

// The room that a walk over the marked bytes can write into: every item and literal run writes
// at most kGrowth bytes for each byte it takes, the walk takes at most the marked bytes and
// the byte after the last, and a literal run's copy reads and writes up to lineio::kWideCopy
// bytes past the run (lineio::copy_run_wide), within the spare bytes past the text. With that
// much room the walk needs no check of the room.
constexpr int walk_room(int marked_words) {
  return kGrowth * (64 * marked_words + 1) + lineio::kWideCopy;
}

// A chunk is at least this long; where the room is too short for a walk over it, lines go
// through restore_checked.
inline constexpr int kLeastChunk = 64;

// Otherwise a line is started only with this much room, so that what it writes, kGrowth bytes
// for each of the fewer than 160 bytes before its CR and the copies' run-over, lands in the
// room or its spare bytes.
inline constexpr int kLineRoom = kGrowth * kLineCapacity + lineio::kWideCopy - lineio::kSpareBytes;
static_assert(kLineRoom >= kLineCapacity + 2, "a longest restored line and its CR LF");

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

// The rest of a literal run longer than lineio::kWideCopy, as lineio::copy_run_wide copies it.
[[gnu::noinline]] void copy_long_run(std::uint8_t* to, const std::uint8_t* from, int n) {
  lineio::copy_run_wide(to, from, n);
}

// The bytes the marks can hold, and so the most items, and lines, of a chunk.
inline constexpr int kMarkedBytes = CodeMarks::kWords * 64;

// Where the result of each line ends in the room, as the low 16 bits: a chunk's results span
// less than 64 KiB, so the differences of two ends are exact modulo 2^16. Two bytes an end
// keep the walk's data within the first-level cache.
using LineEnds = std::array<std::uint16_t, kMarkedBytes + 32>;
static_assert(walk_room(CodeMarks::kWords) < 0x10000);

// Restores the lines of the marked bytes into the room from n on, without a single check:
// for marks cut after the chunk without code bytes side by side (has_adjacent_codes), and a
// room of at least walk_room bytes. Returns the lines it restored, and where the result of each
// ends: ends[k] is where the CR LF of line k went (LineEnds); the bytes after the last line are
// scratch. Whether each line stayed within the capacity is for the caller to check, at the ends.
//
// The items are found word by word in the marks. Each copies the literal run before it wide,
// then its entry's 8 bytes, and a line end moves on only the count of lines, since the kind of
// the next item is as good as random and a branch on it would miss at every line.
int walk_lines(const std::uint8_t* bytes, const CodeMarks& marks,
               std::uint8_t* room,  // NOLINT(readability-non-const-parameter): the walk writes it
               int n, LineEnds& ends) {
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
      std::memcpy(room + to, from, lineio::kWideCopy);
      if (run > lineio::kWideCopy) [[unlikely]]
        copy_long_run(room + to, from, static_cast<int>(run));
      to += static_cast<std::size_t>(run);
      std::memcpy(room + to, kItems.text[e].data(), dictionary::kLongestPhrase);
      ends[lines] = static_cast<std::uint16_t>(to);
      to += step.written;
      from = at + step.taken;
      lines -= static_cast<std::size_t>(step.line_end);
    }
  }
  return static_cast<int>(lines);
}

#if defined(LINEIO_AVX512_DISPATCH)
// Where the processor has AVX-512's compress, a chunk goes in three loops instead, none of
// which leaves at a branch that varies with the text: the marked bytes are listed with compress
// a word at a time, every item's place in the room is worked out from the list 32 items at a
// time, and the walk copies each item's run and bytes to their places. The functions are
// compiled for AVX-512 alone, and called only where the processor has it.

// The marked bytes in order, with room for a word more past the last: where each is, the byte
// itself and the byte after it.
struct ItemList {
  std::array<std::uint16_t, kMarkedBytes + 64> at;
  std::array<std::uint8_t, kMarkedBytes + 64> code;
  std::array<std::uint8_t, kMarkedBytes + 64> next;
};

// The list reads the byte after every marked byte, one past the marker's reach.
static_assert(lineio::kMarkReach + 1 <= lineio::kSpareBytes);

// The positions of the marked bytes, each as a 16-bit word.
constexpr std::array<std::uint16_t, kMarkedBytes> make_positions() {
  std::array<std::uint16_t, kMarkedBytes> positions{};
  for (std::size_t p = 0; p < positions.size(); ++p) positions[p] = static_cast<std::uint16_t>(p);
  return positions;
}
inline constexpr auto kPositions = make_positions();

// Lists the marked bytes a word at a time; gives their count, or -1 when two code bytes stand
// side by side (has_adjacent_codes, here in the same pass: a pass of its own before the list
// cost 2 to 7% of text/unpack in interleaved runs).
[[gnu::target(LINEIO_AVX512_TARGET)]] int list_items_avx512(const std::uint8_t* bytes,
                                                            const CodeMarks& marks,
                                                            ItemList& items) {
  int count = 0;
  std::uint64_t adjacent = 0;
  std::uint64_t last_code = 0;  // the code bit of the word before's last byte
  for (int w = 0; w < marks.words; ++w) {
    const auto word = static_cast<std::size_t>(w);
    const std::uint64_t code = marks.code[word];
    adjacent |= code & (code << 1 | last_code);
    last_code = code >> 63;
    const std::uint64_t bits = code | marks.cr[word];
    const auto at = static_cast<std::size_t>(count);
    const std::uint8_t* const from = bytes + 64 * word;
    _mm512_storeu_si512(&items.code[at],
                        _mm512_maskz_compress_epi8(bits, _mm512_loadu_si512(from)));
    _mm512_storeu_si512(&items.next[at],
                        _mm512_maskz_compress_epi8(bits, _mm512_loadu_si512(from + 1)));
    const auto low = static_cast<__mmask32>(bits);
    _mm512_storeu_si512(&items.at[at], _mm512_maskz_compress_epi16(
                                           low, _mm512_loadu_si512(&kPositions[64 * word])));
    _mm512_storeu_si512(
        &items.at[at + static_cast<std::size_t>(std::popcount(low))],
        _mm512_maskz_compress_epi16(static_cast<__mmask32>(bits >> 32),
                                    _mm512_loadu_si512(&kPositions[64 * word + 32])));
    count += std::popcount(bits);
  }
  return adjacent != 0 ? -1 : count;
}

// Where each listed item's literal run and bytes go: the walk's whole state, worked out 32
// items at a time as prefix sums, so that the walk itself is two copies an item that depend on
// nothing before them. Item k's run starts where item k - 1 ends in the text and goes to the
// same place plus the growth of the items before it, its bytes go to its own place plus that
// growth.
struct ItemPlaces {
  std::array<std::uint16_t, kMarkedBytes + 32> run_from;   // in the chunk
  std::array<std::uint16_t, kMarkedBytes + 32> run_to;     // in the room, from the walk's start
  std::array<std::uint16_t, kMarkedBytes + 32> bytes_to;   // the same
  std::array<std::uint16_t, kMarkedBytes + 32> entry;      // its entry of the item table
  std::array<std::uint16_t, kMarkedBytes + 32> long_runs;  // items after a run of over kWideCopy
  int long_count;
};

// The 16-bit lanes of v, each plus all before it.
[[gnu::target(LINEIO_AVX512_TARGET), gnu::always_inline]] inline __m512i prefix_sum(__m512i v) {
  const __m512i lanes = _mm512_loadu_si512(kPositions.data());
  for (int s = 1; s < 32; s *= 2) {
    const __m512i back = _mm512_sub_epi16(lanes, _mm512_set1_epi16(static_cast<short>(s)));
    v = _mm512_add_epi16(v, _mm512_maskz_permutexvar_epi16(~((__mmask32{1} << s) - 1), back, v));
  }
  return v;
}

// Places the count listed items for a walk into the room from n, and lists the room offsets of
// the line ends as walk_lines does; returns the lines.
[[gnu::target(LINEIO_AVX512_TARGET)]] int place_items_avx512(const ItemList& items, int count,
                                                             int n, ItemPlaces& places,
                                                             LineEnds& ends) {
  using dictionary::kFirstCodeByte;
  const __m512i lanes = _mm512_loadu_si512(kPositions.data());
  // Lane 0 from lane 31 of the second vector, lane j from lane j - 1 of the first.
  const __m512i from_before = _mm512_add_epi16(_mm512_sub_epi16(lanes, _mm512_set1_epi16(1)),
                                               _mm512_maskz_set1_epi16(1, 64));
  const __m512i last_lane = _mm512_set1_epi16(31);
  const __m512i one = _mm512_set1_epi16(1);
  __m512i run_from = _mm512_setzero_si512();  // lane 31: where the next run starts
  __m512i growth = _mm512_setzero_si512();    // every lane: the growth of the items so far
  int lines = 0;
  places.long_count = 0;
  for (int k = 0; k < count; k += 32) {
    const auto at = static_cast<std::size_t>(k);
    // The lanes past the count hold stale bytes of the list: the walk never reads their places,
    // and the two lists made from lanes, of line ends and of longer runs, take only these.
    const __mmask32 valid = count - k >= 32 ? ~__mmask32{0} : (__mmask32{1} << (count - k)) - 1;
    const __m512i position = _mm512_loadu_si512(&items.at[at]);
    const __m512i code =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&items.code[at])));
    const __m512i next =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&items.next[at])));
    const __mmask32 cr =
        _mm512_cmpeq_epi16_mask(code, _mm512_set1_epi16(lineio::kCarriageReturn)) & valid;
    const __mmask32 lf =
        _mm512_mask_cmpeq_epi16_mask(cr, next, _mm512_set1_epi16(lineio::kLineFeed));
    const __mmask32 pair = _mm512_mask_cmplt_epu16_mask(
        ~cr, _mm512_sub_epi16(next, _mm512_set1_epi16(dictionary::kFirstIndexByte)),
        _mm512_set1_epi16(dictionary::kPhrasesPerTable));
    // A pair writes its table's length, kFirstCodeByte + kLongestPhrase - code, for its two
    // bytes; a CR alone writes CR LF for one; a CR LF and a code byte that stays write what
    // they take.
    __m512i grown = _mm512_maskz_sub_epi16(
        pair, _mm512_set1_epi16(kFirstCodeByte + dictionary::kLongestPhrase - 2), code);
    grown = _mm512_mask_mov_epi16(grown, cr & ~lf, one);
    const __m512i sum = _mm512_add_epi16(prefix_sum(grown), growth);
    const __m512i before = _mm512_sub_epi16(sum, grown);
    const __m512i end =
        _mm512_add_epi16(_mm512_add_epi16(position, one), _mm512_maskz_mov_epi16(pair | lf, one));
    const __m512i start = _mm512_permutex2var_epi16(end, from_before, run_from);
    const __m512i run_to = _mm512_add_epi16(start, before);
    const __m512i bytes_to = _mm512_add_epi16(position, before);
    const __m512i row = _mm512_mask_blend_epi16(
        cr, _mm512_slli_epi16(_mm512_sub_epi16(code, _mm512_set1_epi16(kFirstCodeByte)), 8),
        _mm512_set1_epi16(ItemTable::kLineEndRow * 256));
    _mm512_storeu_si512(&places.run_from[at], start);
    _mm512_storeu_si512(&places.run_to[at], run_to);
    _mm512_storeu_si512(&places.bytes_to[at], bytes_to);
    _mm512_storeu_si512(&places.entry[at], _mm512_add_epi16(row, next));
    const __mmask32 long_run = _mm512_mask_cmpgt_epu16_mask(
        valid, _mm512_sub_epi16(position, start), _mm512_set1_epi16(lineio::kWideCopy));
    _mm512_storeu_si512(
        &places.long_runs[static_cast<std::size_t>(places.long_count)],
        _mm512_maskz_compress_epi16(
            long_run, _mm512_add_epi16(lanes, _mm512_set1_epi16(static_cast<short>(k)))));
    places.long_count += std::popcount(long_run);
    _mm512_storeu_si512(
        &ends[static_cast<std::size_t>(lines)],
        _mm512_maskz_compress_epi16(
            cr, _mm512_add_epi16(bytes_to, _mm512_set1_epi16(static_cast<short>(n)))));
    lines += std::popcount(cr);
    run_from = end;
    growth = _mm512_permutexvar_epi16(last_lane, sum);
  }
  return lines;
}

// walk_lines over the placed items: out is the room from the walk's start.
[[gnu::target(LINEIO_AVX512_TARGET)]] void walk_places_avx512(
    const std::uint8_t* bytes, const ItemPlaces& places, int count,
    std::uint8_t* out) {  // NOLINT(readability-non-const-parameter): the walk writes it
  for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
    std::memcpy(out + places.run_to[k], bytes + places.run_from[k], lineio::kWideCopy);
    std::memcpy(out + places.bytes_to[k], kItems.text[places.entry[k]].data(),
                dictionary::kLongestPhrase);
  }
  // The rest of each longer run, last: the copies of the items before it end within its first
  // kWideCopy bytes, and those after it start at its end.
  for (std::size_t j = 0; j < static_cast<std::size_t>(places.long_count); ++j) {
    const std::size_t k = places.long_runs[j];
    std::memcpy(
        out + places.run_to[k] + lineio::kWideCopy, bytes + places.run_from[k] + lineio::kWideCopy,
        static_cast<std::size_t>(places.bytes_to[k] - places.run_to[k] - lineio::kWideCopy));
  }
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
  room,       // the room has less than kLineRoom bytes left
  not_taken,  // the next line reaches the capacity, or its CR is not in the marked bytes
};

// Restores the lines of the marked bytes from position from, a line's start, into the room,
// each with a CR LF, and counts what it took, wrote and cut, checking every item: a line that
// reaches the capacity stops it, a line that grew past 160 bytes or holds a doubled code byte
// is redone through the six passes, and a room too full for another line stops it. The marks
// end at the chunk's last CR when chunk_cr, its position, is not -1. The items are read as
// walk_lines reads them.
Walked restore_checked(const std::uint8_t* bytes, const CodeMarks& marks, int chunk_cr, int from,
                       std::uint8_t* room, int room_size, lineio::TextCounts& counts) {
  int start = from;         // the line's first byte
  int i = from;             // the next byte of the line to copy
  int n = counts.written;   // the next byte of the room
  int line_out = n;         // where the line's result starts
  bool six_passes = false;  // the line holds a doubled code byte
  std::int64_t lines = 0;
  const int room_end = room_size - kLineRoom;  // the last start of a line
  const auto stop = [&](Walked walked) {
    counts.taken += start;
    counts.written = line_out;
    counts.notes.lines += lines;
    return walked;
  };
  if (n > room_end) return stop(Walked::room);
  for (int w = from / 64; w < marks.words; ++w) {
    const auto word = static_cast<std::size_t>(w);
    std::uint64_t bits = marks.code[word] | marks.cr[word];
    if (w == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
    for (; bits != 0; bits &= bits - 1) {
      const int p = w * 64 + std::countr_zero(bits);
      // As split_line would find the line: shorter than the capacity. Stopping here also keeps
      // what it writes within kLineRoom.
      if (p - start >= kLineCapacity) return stop(Walked::not_taken);
      const std::size_t e = item_entry(bytes[p], bytes[p + 1]);
      const ItemStep& step = kItems.step[e];
      const int out = n + p - i;  // where the item's bytes go
      if (step.line_end == 0) {
        lineio::copy_run_wide(room + n, bytes + i, p - i);
        std::memcpy(room + out, kItems.text[e].data(), dictionary::kLongestPhrase);
        n = out + step.written;
        i = p + step.taken;
        six_passes = six_passes || step.six_passes;
        continue;
      }
      const int length = p - start;
      if (out - line_out > kLineCapacity || six_passes) {
        bool cut = false;
        n = line_out + unpack_bytes(bytes + start, length, room + line_out, cut);
        if (cut) {
          lineio::note_line(counts.notes.cut, counts.notes.lines + lines + 1, bytes + start,
                            length);
        }
      } else {
        lineio::copy_run_wide(room + n, bytes + i, p - i);
        n = out;
      }
      room[n] = lineio::kCarriageReturn;
      room[n + 1] = lineio::kLineFeed;
      n += 2;
      start = i = p + step.taken;
      line_out = n;
      six_passes = false;
      ++lines;
      if (n > room_end) return stop(Walked::room);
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
                     std::uint8_t* room, int room_size, lineio::TextCounts& counts,
                     [[maybe_unused]] bool listed) {
  int from = 0;
  if (room_size - counts.written >= walk_room(marks.words)) {
    LineEnds ends;
    int lines = -1;
#if defined(LINEIO_AVX512_DISPATCH)
    if (listed) {
      ItemList items;
      const int count = list_items_avx512(bytes, marks, items);
      if (count >= 0) {
        ItemPlaces places;
        lines = place_items_avx512(items, count, counts.written, places, ends);
        walk_places_avx512(bytes, places, count, room + counts.written);
      }
    }
#endif
    if (!listed && !has_adjacent_codes(marks))
      lines = walk_lines(bytes, marks, room, counts.written, ends);
    if (lines < 0) return restore_checked(bytes, marks, chunk_cr, 0, room, room_size, counts);
    int k = 0;
    for (; k < lines; ++k) {
      const int length =
          static_cast<std::uint16_t>(ends[static_cast<std::size_t>(k)] - counts.written);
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
  return restore_checked(bytes, marks, chunk_cr, from, room, room_size, counts);
}

// Near the end of the room, the lines go one at a time through unpack_bytes, which writes at
// most kRestoredRoom bytes past where a line starts, for as long as the room keeps space for a
// longest line.
void restore_to_room_end(const std::uint8_t* text, int size, std::uint8_t* room, int room_size,
                         lineio::TextCounts& counts) {
  int length = 0;
  int next = 0;
  while (
      room_size - counts.written >= kLineCapacity + 2 &&
      lineio::split_line(text + counts.taken, size - counts.taken, kLineCapacity, length, next)) {
    bool cut = false;
    const std::uint8_t* line = text + counts.taken;
    std::uint8_t* out = room + counts.written;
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

lineio::TextCounts unpack_text(const std::uint8_t* text, int size, std::uint8_t* room,
                               int room_size) {
  lineio::TextCounts counts;
  CodeMarks marks;
  const bool listed = lineio::has_avx512();
  for (;;) {
    // A line that starts in a chunk ends within the capacity, or is not taken.
    const int rest = size - counts.taken;
    const std::uint8_t* bytes = text + counts.taken;
    // Near the end of the room, a chunk as long as one walk can write into what is left.
    const int chunk = std::clamp(
        (room_size - counts.written - lineio::kWideCopy) / kGrowth - (kLineCapacity + 1) - 64,
        kLeastChunk, kChunkBytes);
    mark_codes(bytes, std::min(rest - 1, chunk + kLineCapacity + 1), marks);
    const int chunk_cr = cut_after_chunk(marks, bytes, chunk);
    const Walked walked = restore_chunk(bytes, marks, chunk_cr, room, room_size, counts, listed);
    if (walked == Walked::chunk) continue;
    if (walked == Walked::room) restore_to_room_end(text, size, room, room_size, counts);
    return counts;
  }
}

}  // namespace packtext::unpack
