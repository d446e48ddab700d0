// The fast packer. One scan of the line with an automaton over all phrases finds every
// occurrence of every phrase; the occurrences are then taken in the order in which the
// step-by-step method would replace them (table by table from 8 characters down, within a
// table by phrase number, then from the left), each unless it overlaps one already taken.
//
// That order gives the same bytes because a replacement never makes a new occurrence (pairs
// lie above 126, phrases within 32 to 126) and only removes those that overlap it: what the
// step-by-step search finds next is always the leftmost occurrence not yet overlapped.
//
// Positions of the line are bits of a position set, so that a table's occurrences are tested
// against the bytes already taken, and taken, a word of 64 positions at a time. Only where
// two free occurrences of one table overlap does the order of phrase numbers come into it.
//
// The automaton is in phrase_automaton.h, the position sets in position_set.h, and the
// chunks of lines that pack_text scans at once in line_chunk.h.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/phrase_dictionary.h"
#include "lineio/line_text.h"
#include "pack/line_chunk.h"
#include "pack/pack_line.h"
#include "pack/phrase_automaton.h"
#include "pack/position_set.h"

namespace pack {

namespace {

using dictionary::kLongestPhrase;
using dictionary::kTableCount;

// Doubling without a cut: every code byte gets its copy, the line growing from the end.
void double_in_place(lineio::BoundedLine& line, int code_bytes) {
  int from = line.length;
  int to = line.length + code_bytes;
  line.length = static_cast<std::uint8_t>(to);
  while (from > 0) {
    const std::uint8_t b = line.bytes[--from];
    line.bytes[--to] = b;
    if (dictionary::is_code_byte(b)) line.bytes[--to] = b;
  }
}

// Whether any byte of the line lies above 127 (code bytes are rare in text); the line is
// readable sixteen bytes past its end.
bool has_high_byte(const std::uint8_t* bytes, int length) {
#if defined(__SSE2__)
  // The top bits of sixteen bytes at a time; a last part overlaps the one before it.
  const auto top_bits = [bytes](int i) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i))));
  };
  int i = 0;
  for (; i + 16 <= length; i += 16) {
    if (top_bits(i) != 0) return true;
  }
  if (i == length) return false;
  if (length >= 16) return top_bits(length - 16) != 0;
  return (top_bits(0) & ((1u << length) - 1)) != 0;
#else
  std::uint64_t high = 0;
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    high |= word;
  }
  if (i < length) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    const int outside = 8 * (8 - (length - i));  // bits of the bytes past the end
    high |= std::endian::native == std::endian::little ? word << outside : word >> outside;
  }
  return (high & 0x8080808080808080) != 0;
#endif
}

// Doubles the code bytes of a line that has bytes above 127; true when that cut the line.
bool double_code_bytes_fast(lineio::BoundedLine& line) {
  int code_bytes = 0;
  for (int i = 0; i < line.length; ++i) code_bytes += dictionary::is_code_byte(line.bytes[i]);
  if (code_bytes == 0) return false;
  if (line.length + code_bytes <= line.capacity) {
    double_in_place(line, code_bytes);
    return false;
  }
  double_code_bytes(line);  // the cut at the capacity depends on the order of the passes
  return true;
}

// An occurrence to be ordered: its phrase number in the high byte, its start in the low.
using Occurrence = std::uint16_t;

// The state after a byte depends on the last 8 bytes only, the longest phrase; so a scan
// that starts 7 bytes early reaches the right state, and a long line is scanned as pieces
// at once, whose steps do not wait for each other.
inline constexpr int kWarmUp = kLongestPhrase - 1;

// Scans bytes [from, to) from the given state; with kNote, notes the state at each.
template <bool kNote, int N>
std::size_t scan_piece(const std::uint8_t* bytes, int from, int to, std::size_t state,
                       Notes<N>& notes) {
#pragma GCC unroll 4
  for (int p = from; p < to; ++p) {
    state = step(state, bytes[p]);
    if constexpr (kNote) notes.state_at[p] = static_cast<std::uint16_t>(state);
  }
  return state;
}

// Scans [0, length) as P pieces at once; each but the first starts 7 bytes early.
template <int P, int N>
void scan(const std::uint8_t* bytes, int length, Notes<N>& notes) {
  const int piece = length / P;
  std::array<std::size_t, P> state{};
  for (int j = 1; j < P; ++j) {
    state[j] = scan_piece<false>(bytes, j * piece - kWarmUp, j * piece, 0, notes);
  }
  // One position for each piece, which addresses its bytes and its notes alike.
  std::array<std::size_t, P> at;
  for (int j = 0; j < P; ++j) {
    const int start = j * piece;  // within the text, so no product overflows
    at[j] = static_cast<std::size_t>(start);
  }
  for (const std::size_t end = at[0] + static_cast<std::size_t>(piece); at[0] < end;) {
    for (int j = 0; j < P; ++j) {
      state[j] = step(state[j], bytes[at[j]]);
      notes.state_at[at[j]] = static_cast<std::uint16_t>(state[j]);
      ++at[j];
    }
  }
  scan_piece<true>(bytes, P * piece, length, state[P - 1], notes);
}

// What the scan found: for each table, the positions where one of its phrases ends.
template <int W>
struct Found {
  unsigned tables = 0;                           // the tables with a phrase in the line
  std::array<PositionSet<W>, kTableCount> ends;  // set for those tables only
  const std::uint16_t* state_at;                 // the automaton's state after each byte
};

// The phrases chosen so far, by their first and last bytes. Chosen phrases do not overlap,
// so the k-th first byte and the k-th last byte belong together, and the bytes they take
// are the sum over the phrases of 2^(last + 1) - 2^first: the bits from first to last.
template <int W>
struct Choice {
  PositionSet<W> starts;
  PositionSet<W> lasts;

  PositionSet<W> taken() const { return lasts.up(1) - starts; }

  template <int T>
  void add(const PositionSet<W>& chosen) {
    starts = starts | chosen;
    lasts = lasts | chosen.up(kLongestPhrase - T - 1);
  }
};

// Chooses the occurrences of table T, given the phrases of longer tables already chosen.
template <int W, int T>
void choose(const Found<W>& found, Choice<W>& choice) {
  constexpr int kLength = kLongestPhrase - T;
  if ((found.tables >> T & 1) == 0) return;
  // An occurrence ending at e is free unless e is taken or lies within kLength - 1 after a
  // chosen last byte. Those stretches after the lasts are apart, since every chosen phrase
  // is longer than kLength, so they too are a sum of 2^(last + kLength) - 2^(last + 1).
  // Nothing is chosen before the first table.
  PositionSet<W> free_ends = found.ends[T];
  if constexpr (T > 0) {
    const PositionSet<W> after_lasts = choice.lasts.up(1);
    free_ends =
        free_ends & ~((after_lasts - choice.starts) | (choice.lasts.up(kLength) - after_lasts));
  }
  if (free_ends.empty()) return;
  const PositionSet<W> free = free_ends.down(kLength - 1);
  if (free_ends.single()) {
    choice.template add<T>(free);
    return;
  }

  // A free occurrence that overlaps no other free one of its table is chosen whatever the
  // order; the others compete by phrase number, then from the left. Each overlap has a first
  // occurrence, and without one there are no rivals.
  const PositionSet<W> first = free & reach_back<kLength - 2>(free.down(1));
  PositionSet<W> rivals;
  if (!first.empty()) rivals = first | (free & reach_ahead<kLength - 2>(first.up(1)));
  const PositionSet<W> alone = free & ~rivals;
  choice.template add<T>(alone);
  if (rivals.empty()) return;

  std::array<Occurrence, 64 * W> contest;
  int count = 0;
  for (int w = 0; w < W; ++w) {
    for (std::uint64_t bits = rivals.word[w]; bits != 0; bits &= bits - 1) {
      const int start = w * 64 + std::countr_zero(bits);
      const auto key =
          static_cast<Occurrence>(number_at(found.state_at[start + kLength - 1], T) << 8 | start);
      int k = count++;
      for (; k > 0 && contest[k - 1] > key; --k) contest[k] = contest[k - 1];
      contest[k] = key;
    }
  }
  PositionSet<W> taken = choice.taken();
  for (int k = 0; k < count; ++k) {
    const int start = contest[k] & 0xFF;
    if (taken.run_at(start, kLength) != 0) continue;
    PositionSet<W> one;
    one.add(start);
    choice.template add<T>(one);
    taken = taken | reach_ahead<kLength - 1>(one);
  }
}

template <int W, int... T>
void choose_all(const Found<W>& found, Choice<W>& choice,
                std::integer_sequence<int, T...> /*tables*/) {
  (choose<W, T>(found, choice), ...);
}

// Turns the states noted at the positions into each table's set of phrase ends, for the
// tables that have a phrase in the line at all; returns those tables. The states are readable
// 16 positions past the line, whatever they hold there.
template <int W>
unsigned gather_ends(const std::uint16_t* state_at, int length,
                     std::array<PositionSet<W>, kTableCount>& ends) {
#if defined(__SSE2__)
  // The masks of sixteen positions at a time, as bytes; then table t's bit moved to the top
  // of each byte.
  const auto masks_at = [state_at](int k) {
    const __m128i low = _mm_set1_epi16(kTableMaskOfState);
    const auto* at = reinterpret_cast<const __m128i*>(state_at + 16 * k);
    return _mm_packus_epi16(_mm_and_si128(_mm_loadu_si128(at), low),
                            _mm_and_si128(_mm_loadu_si128(at + 1), low));
  };
  const int last = (length - 1) / 16;
  const int vectors = last + 1;
  __m128i masks[4 * W];  // NOLINT(modernize-avoid-c-arrays): std::array drops its alignment
  __m128i any = _mm_setzero_si128();
  for (int k = 0; k < last; ++k) masks[k] = masks_at(k);
  // The last vector keeps the bytes of the line only.
  alignas(16) static constexpr std::array<std::uint8_t, 32> kKeep = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0};
  masks[last] =
      _mm_and_si128(masks_at(last), _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                        &kKeep[static_cast<std::size_t>(16 * vectors - length)])));
  for (int k = 0; k < vectors; ++k) any = _mm_or_si128(any, masks[k]);
  any = _mm_or_si128(any, _mm_srli_si128(any, 8));
  any = _mm_or_si128(any, _mm_srli_si128(any, 4));
  any = _mm_or_si128(any, _mm_srli_si128(any, 2));
  any = _mm_or_si128(any, _mm_srli_si128(any, 1));
  const unsigned present = static_cast<unsigned>(_mm_cvtsi128_si32(any)) & 0x3F;
  for (unsigned tables = present; tables != 0; tables &= tables - 1) {
    const int t = std::countr_zero(tables);
    const __m128i shift = _mm_cvtsi32_si128(7 - t);
    ends[t] = {};
    for (int k = 0; k < vectors; ++k) {
      const auto bits =
          static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_sll_epi16(masks[k], shift)));
      ends[t].word[k / 4] |= bits << (16 * (k % 4));
    }
  }
  return present;
#else
  constexpr auto byte_swapped = [](std::uint64_t x) {
    std::uint64_t r = 0;
    for (int k = 0; k < 8; ++k) r |= (x >> (8 * k) & 0xFF) << (8 * (7 - k));
    return r;
  };
  // Each table's bit of eight masks at a time, gathered into eight bits of its set.
  const int groups = (length + 7) / 8;
  std::array<std::uint64_t, 8 * W> masks{};
  auto* mask_at = reinterpret_cast<std::uint8_t*>(masks.data());  // NOLINT: bytes of the words
  for (int p = 0; p < length; ++p) {
    mask_at[p] = static_cast<std::uint8_t>(state_at[p] & kTableMaskOfState);
  }
  std::uint64_t present = 0;
  for (int g = 0; g < groups; ++g) {
    if (std::endian::native == std::endian::big) masks[g] = byte_swapped(masks[g]);
    present |= masks[g];
  }
  present |= present >> 32;
  present |= present >> 16;
  present |= present >> 8;
  present &= 0x3F;
  for (std::uint64_t tables = present; tables != 0; tables &= tables - 1) {
    const int t = std::countr_zero(tables);
    ends[t] = {};
    for (int g = 0; g < groups; ++g) {
      const std::uint64_t bits = ((masks[g] >> t) & 0x0101010101010101) * 0x0102040810204080 >> 56;
      ends[t].word[g / 8] |= bits << (8 * (g % 8));
    }
  }
  return static_cast<unsigned>(present);
#endif
}

// Packs the bytes of a line of at most 64 * W bytes, after doubling, into out, which has
// room for the line and sixteen bytes; returns the packed length. The bytes are readable
// sixteen bytes past the line; state_at holds what the scan noted for each of them, and the
// states are readable 16 positions past the line.
template <int W>
int replace_scanned(const std::uint8_t* bytes, int length, const std::uint16_t* state_at,
                    std::uint8_t* out) {
  Found<W> found;
  found.state_at = state_at;
  found.tables = gather_ends<W>(state_at, length, found.ends);

  Choice<W> choice;
  choose_all(found, choice, std::make_integer_sequence<int, kTableCount>{});

  int to = 0;
  int from = 0;
  int last_word = 0;
  std::uint64_t last_bits = choice.lasts.word[0];
  for (int w = 0; w < W; ++w) {
    for (std::uint64_t bits = choice.starts.word[w]; bits != 0; bits &= bits - 1) {
      const int start = w * 64 + std::countr_zero(bits);
      if constexpr (W > 1) {
        while (last_bits == 0) last_bits = choice.lasts.word[++last_word];
      }
      const int last = last_word * 64 + std::countr_zero(last_bits);
      last_bits &= last_bits - 1;
      lineio::copy_run(&out[to], bytes + from, start - from);
      to += start - from;
      const int t = kLongestPhrase - 1 - (last - start);
      out[to++] = static_cast<std::uint8_t>(dictionary::kFirstCodeByte + t);
      out[to++] = dictionary::index_byte(number_at(state_at[last], t));
      from = last + 1;
    }
  }
  lineio::copy_run(&out[to], bytes + from, length - from);
  return to + length - from;
}

// Scans the bytes of a text: in four pieces at once where it is long enough for the
// warm-ups to pay, in two or one otherwise.
template <int N>
void scan_text(const std::uint8_t* bytes, int length, Notes<N>& notes) {
  if (length < 32) {
    scan_piece<true>(bytes, 0, length, 0, notes);
  } else if (length < 96) {
    scan<2>(bytes, length, notes);
  } else {
    scan<4>(bytes, length, notes);
  }
}

// Packs a scanned line, as replace_scanned with the bit sets its length needs.
int replace_any(const std::uint8_t* bytes, int length, const std::uint16_t* state_at,
                std::uint8_t* out) {
  if (length < dictionary::kShortestPhrase) {
    lineio::copy_run(out, bytes, length);
    return length;
  }
  if (length <= 64) return replace_scanned<1>(bytes, length, state_at, out);
  if (length <= 128) return replace_scanned<2>(bytes, length, state_at, out);
  if (length <= 192) return replace_scanned<3>(bytes, length, state_at, out);
  return replace_scanned<4>(bytes, length, state_at, out);
}

// Packs a line whose code bytes are doubled already, if it has any.
int pack_doubled(const std::uint8_t* bytes, int length, std::uint8_t* out) {
  Notes<kLineCapacity> notes{};  // cleared: the gathering reads a vector past the line
  scan_text(bytes, length, notes);
  return replace_any(bytes, length, notes.state_at.data(), out);
}

}  // namespace

bool pack_line(lineio::BoundedLine& line) {
  std::array<std::uint8_t, kLineCapacity + lineio::kOverReadMargin> text;
  std::memcpy(text.data(), line.bytes.data(), line.length);
  bool cut = false;
  if (has_high_byte(text.data(), line.length)) {
    cut = double_code_bytes_fast(line);
    std::memcpy(text.data(), line.bytes.data(), line.length);
  }
  std::array<std::uint8_t, kPackedRoom> out;
  const int length = pack_doubled(text.data(), line.length, out.data());
  std::memcpy(line.bytes.data(), out.data(), static_cast<std::size_t>(length));
  line.length = static_cast<std::uint8_t>(length);
  return cut;
}

lineio::TextCounts pack_text(const std::uint8_t* text, int size, std::uint8_t* room,
                             int room_size) {
  lineio::TextCounts counts;
  Chunk chunk{};  // cleared: the gathering reads a vector past the last line
  for (;;) {
    const std::uint8_t* bytes = text + counts.taken;
    const int span = find_lines(bytes, size - counts.taken, room_size - counts.written, chunk);
    if (chunk.count == 0) return counts;

    scan_text(bytes, span, chunk.notes);
    for (int k = 0; k < chunk.count; ++k) {
      const ChunkLine& line = chunk.lines[static_cast<std::size_t>(k)];
      const std::uint8_t* from = bytes + line.start;
      std::uint8_t* out = room + counts.written;
      int packed = 0;
      if (line.code_bytes) {
        bool cut = false;
        packed = lineio::apply_to_bytes(pack_line, kLineCapacity, from, line.length, out, cut);
        if (cut) lineio::note_cut(counts.cuts, counts.cuts.lines + k + 1, from, line.length);
      } else {
        packed = replace_any(from, line.length,
                             &chunk.notes.state_at[static_cast<std::size_t>(line.start)], out);
      }
      out[packed] = lineio::kCarriageReturn;
      out[packed + 1] = lineio::kLineFeed;
      counts.written += packed + 2;
    }
    counts.taken += span;
    counts.cuts.lines += chunk.count;
  }
}

}  // namespace pack
