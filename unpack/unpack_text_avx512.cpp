// The AVX-512 walk of the fast unpacker over whole lines (unpack_text_fast.cpp), for a
// processor that has AVX-512's compress. A chunk goes in three loops, none of which leaves at
// a branch that varies with the text: the marked bytes are listed with compress a word at a
// time, every item's place in dst is worked out from the list 32 items at a time, and the
// walk copies each item's run and bytes to their places. The functions are compiled for
// AVX-512 alone, and called only where the processor has it; on other targets the file builds
// nothing.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dictionary/phrase_dictionary.h"
#include "lineio/line_text.h"
#include "lineio/text_marker.h"
#include "lineio/vector_dispatch.h"
#include "unpack/item_table.h"
#include "unpack/text_walk.h"

namespace packtext::unpack {

#if defined(LINEIO_AVX512_DISPATCH)
namespace {

// The marked bytes in order, with dst for a word more past the last: where each is, the byte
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
  std::array<std::uint16_t, kMarkedBytes + 32> run_to;     // in dst, from the walk's start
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

// Places the count listed items for a walk into dst from n, and lists dst offsets of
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

// walk_lines over the placed items: out is dst from the walk's start.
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

}  // namespace

int walk_lines_avx512(const std::uint8_t* bytes, const CodeMarks& marks, std::uint8_t* dst, int n,
                      LineEnds& ends) {
  ItemList items;
  const int count = list_items_avx512(bytes, marks, items);
  if (count < 0) return -1;
  ItemPlaces places;
  const int lines = place_items_avx512(items, count, n, places, ends);
  walk_places_avx512(bytes, places, count, dst + n);
  return lines;
}
#endif

}  // namespace packtext::unpack
