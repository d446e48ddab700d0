// The fast packer. One scan with an automaton over all phrases finds every occurrence of
// every phrase, in a line or in a chunk of lines at once; phrase_choice.h chooses those the
// step-by-step method would replace, and the text is written with them replaced.
//
// The automaton is in phrase_automaton.h, and the chunks of lines that pack_text scans at
// once in line_chunk.h.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/phrase_dictionary.h"
#include "lineio/line_text.h"
#include "lineio/vector_dispatch.h"
#include "pack/byte_classes.h"
#include "pack/line_chunk.h"
#include "pack/pack_line.h"
#include "pack/pack_work.h"
#include "pack/phrase_automaton.h"
#include "pack/phrase_choice.h"
#include "pack/restore_check.h"

namespace packtext::pack {

namespace {

using dictionary::kLongestPhrase;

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
// readable lineio::kOverReadMargin bytes past its end.
bool has_high_byte(const std::uint8_t* bytes, int length) {
#if defined(__SSE2__)
  // The top bits of a vector of bytes at a time; a last part overlaps the one before it.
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

// Notes the states after two bytes with one store.
template <int N>
[[gnu::always_inline]] inline void note_two(std::size_t at, std::size_t first, std::size_t second,
                                            Notes<N>& notes) {
  const auto both = static_cast<std::uint32_t>(
      std::endian::native == std::endian::little ? first | second << 16 : first << 16 | second);
  std::memcpy(&notes.state_at[at], &both, sizeof both);
}

// Scans [from, to) as P pieces at once, the first from the given state; each of the others
// starts 7 bytes early.
template <int P, int N>
void scan(const std::uint8_t* bytes, int from, int to, std::size_t first_state, Notes<N>& notes) {
  const int piece = (to - from) / P;
  std::array<std::size_t, P> state{};
  state[0] = first_state;
  for (int j = 1; j < P; ++j) {
    state[j] = scan_piece<false>(bytes, from + j * piece - kWarmUp, from + j * piece, 0, notes);
  }
  // One position for each piece, which addresses its bytes and its notes alike.
  std::array<std::size_t, P> at;
  for (int j = 0; j < P; ++j) {
    const int start = from + j * piece;  // within the text, so the cast is exact
    at[j] = static_cast<std::size_t>(start);
  }
  for (const std::size_t end = at[0] + static_cast<std::size_t>(piece); at[0] < end;) {
    for (int j = 0; j < P; ++j) {
      state[j] = step(state[j], bytes[at[j]]);
      notes.state_at[at[j]] = static_cast<std::uint16_t>(state[j]);
      ++at[j];
    }
  }
  scan_piece<true>(bytes, from + P * piece, to, state[P - 1], notes);
}

// Scans [0, P * kPiece) as P pieces at once, each but the first starting 7 bytes early;
// returns the state at the end. class_at(i) is the class of byte i. The pieces lie at fixed
// distances, so that one index with constant offsets addresses them all, and the states stay
// in registers. Each piece takes two steps at a time and notes both states with one store:
// the stores, one a byte, held the scan back.
template <int P, int kPiece, int N, typename ClassAt>
[[gnu::always_inline]] inline std::size_t scan_fixed(ClassAt class_at, Notes<N>& notes) {
  static_assert(kPiece % 2 == 0);
  std::array<std::size_t, P> state{};
  for (int k = kPiece - kWarmUp; k < kPiece; ++k) {
    for (int j = 1; j < P; ++j) state[j] = step_class(state[j], class_at((j - 1) * kPiece + k));
  }
  for (std::size_t i = 0; i < kPiece; i += 2) {
    for (std::size_t j = 0; j < P; ++j) {
      const std::size_t first = step_class(state[j], class_at(j * kPiece + i));
      state[j] = step_class(first, class_at(j * kPiece + i + 1));
      note_two(j * kPiece + i, first, state[j], notes);
    }
  }
  return state[P - 1];
}

// The next chosen phrase of a text, walked from the left: its first byte, or kNoPhrase
// past the last, and the bits of starts and lasts not yet passed. kNoPhrase lies past every
// position of a text, so that the one test start < to ends a line's walk and the text's.
inline constexpr int kNoPhrase = 1 << 30;
static_assert(kNoPhrase > kChunkSpan);

struct PhraseWalk {
  int start = kNoPhrase;
  int start_word = 0;
  std::uint64_t start_bits = 0;
  int last_word = 0;
  std::uint64_t last_bits = 0;
};

template <int N>
[[gnu::always_inline]] inline void step_start(const PhraseChoice<N>& choice, PhraseWalk& walk) {
  while (walk.start_bits == 0) {
    if (++walk.start_word > choice.words) {
      walk.start = kNoPhrase;
      return;
    }
    walk.start_bits = choice.starts[static_cast<std::size_t>(walk.start_word)];
  }
  walk.start = (walk.start_word - 1) * 64 + std::countr_zero(walk.start_bits);
  walk.start_bits &= walk.start_bits - 1;
}

template <int N>
[[gnu::always_inline]] inline PhraseWalk start_walk(const PhraseChoice<N>& choice) {
  PhraseWalk walk;
  step_start(choice, walk);
  return walk;
}

// The last byte of the phrase that starts at walk.start: the next last, since chosen phrases
// do not overlap.
template <int N>
[[gnu::always_inline]] inline int step_last(const PhraseChoice<N>& choice, PhraseWalk& walk) {
  while (walk.last_bits == 0) {
    walk.last_bits = choice.lasts[static_cast<std::size_t>(++walk.last_word)];
  }
  const int last = (walk.last_word - 1) * 64 + std::countr_zero(walk.last_bits);
  walk.last_bits &= walk.last_bits - 1;
  return last;
}

// Writes the bytes from from up to a chosen phrase, then its pair, at out + n; moves from
// past the phrase and n past what was written.
[[gnu::always_inline]] inline void write_run_and_pair(const std::uint8_t* bytes, int& from,
                                                      int start, int last,
                                                      const std::uint16_t* state_at,
                                                      std::uint8_t* out, int& n) {
  lineio::copy_run(out + n, bytes + from, start - from);
  n += start - from;
  const int t = kLongestPhrase - 1 - (last - start);
  out[n] = static_cast<std::uint8_t>(dictionary::kFirstCodeByte + t);
  out[n + 1] = dictionary::index_byte(number_at(state_at[last], t));
  n += 2;
  from = last + 1;
}

// Writes bytes [from, to) of a text with its chosen phrases replaced by their pairs to out,
// which has dst for them and lineio::kOverReadMargin bytes; returns the length written.
// The bytes are readable lineio::kOverReadMargin bytes past to.
// Always inlined: the walk then stays in registers, which the stores to out would otherwise
// make it leave, since bytes may alias anything.
template <int N>
[[gnu::always_inline]] inline int write_packed(const std::uint8_t* bytes, int from, int to,
                                               const std::uint16_t* state_at,
                                               const PhraseChoice<N>& choice, PhraseWalk& walk,
                                               std::uint8_t* out) {
  int n = 0;
  while (walk.start < to) {
    const int start = walk.start;
    write_run_and_pair(bytes, from, start, step_last(choice, walk), state_at, out, n);
    step_start(choice, walk);
  }
  lineio::copy_run(out + n, bytes + from, to - from);
  return n + to - from;
}

// write_packed for a whole chunk taken as it is, without a walk to keep between lines.
int write_chunk(const std::uint8_t* bytes, int span, const std::uint16_t* state_at,
                const ChunkChoice& choice, std::uint8_t* out) {
  const auto words = static_cast<std::size_t>(choice.words);
  int n = 0;
  int from = 0;
  std::size_t last_word = 1;
  std::uint64_t last_bits = choice.lasts[1];
  for (std::size_t w = 1; w <= words; ++w) {
    const int word_start = static_cast<int>(w - 1) * 64;
    for (std::uint64_t bits = choice.starts[w]; bits != 0; bits &= bits - 1) {
      const int start = word_start + std::countr_zero(bits);
      while (last_bits == 0) last_bits = choice.lasts[++last_word];
      const int last = static_cast<int>(last_word - 1) * 64 + std::countr_zero(last_bits);
      last_bits &= last_bits - 1;
      write_run_and_pair(bytes, from, start, last, state_at, out, n);
    }
  }
  lineio::copy_run(out + n, bytes + from, span - from);
  return n + span - from;
}

// Below these lengths, one piece, and then two, scan faster than more: each piece but the
// first steps kWarmUp bytes more, which pays only on pieces long enough.
inline constexpr int kTwoPieces = 32;
inline constexpr int kFourPieces = 96;

// Scans [from, length) of a text, from the given state: in four pieces at once where it is
// long enough for the warm-ups to pay, in two or one otherwise.
template <int N>
void scan_from(const std::uint8_t* bytes, int from, int length, std::size_t state,
               Notes<N>& notes) {
  if (length - from < kTwoPieces) {
    scan_piece<true>(bytes, from, length, state, notes);
  } else if (length - from < kFourPieces) {
    scan<2>(bytes, from, length, state, notes);
  } else {
    scan<4>(bytes, from, length, state, notes);
  }
}

// Scans the bytes of a text; a whole chunk's first kChunkBytes in eight pieces of fixed
// length, whose byte classes are looked up with AVX2 where the vectors have it. The gathering
// of the ends reads the notes a vector past the text: what it reads there is cleared rather
// than left as it was. Always inlined: as a call of its own it cost pack 0.8% more
// instructions on prose.
template <int N>
[[gnu::always_inline]] inline void scan_text(const std::uint8_t* bytes, int length, Notes<N>& notes,
                                             [[maybe_unused]] lineio::Vectors vectors) {
  std::memset(&notes.state_at[static_cast<std::size_t>(length)], 0,
              sizeof(std::uint16_t) * lineio::kOverReadMargin);
  constexpr int kPieces = 8;
  if constexpr (N >= kChunkBytes) {
    if (length >= kChunkBytes) {
      constexpr int kPiece = kChunkBytes / kPieces;
      std::size_t state = 0;
#if defined(LINEIO_AVX2_DISPATCH)
      if (vectors != lineio::Vectors::baseline) {
        std::array<std::uint8_t, kChunkBytes> classes;
        classify_avx2(bytes, kChunkBytes, classes.data());
        state = scan_fixed<kPieces, kPiece>(
            [&classes](auto i) { return classes[static_cast<std::size_t>(i)]; }, notes);
      } else
#endif
      {
        state = scan_fixed<kPieces, kPiece>(
            [bytes](auto i) { return kAutomaton.class_of[bytes[i]]; }, notes);
      }
      scan_from(bytes, kChunkBytes, length, state, notes);
      return;
    }
  }
  scan_from(bytes, 0, length, 0, notes);
}

// Packs a line whose code bytes are doubled already, if it has any.
int pack_doubled(const std::uint8_t* bytes, int length, std::uint8_t* out) {
  const lineio::Vectors vectors = lineio::best_vectors();
  Notes<kLineCapacity> notes;  // NOLINT(cppcoreguidelines-pro-type-member-init): the scan sets it
  scan_text(bytes, length, notes, vectors);
  LineChoice choice;  // NOLINT(cppcoreguidelines-pro-type-member-init): find_ends sets it
  find_ends(notes.state_at.data(), length, choice, vectors);
  choose_phrases(notes.state_at.data(), choice, vectors);
  PhraseWalk walk = start_walk(choice);
  return write_packed(bytes, 0, length, notes.state_at.data(), choice, walk, out);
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
  std::array<std::uint8_t, kPackedLineBytes> out;
  const int length = pack_doubled(text.data(), line.length, out.data());
  std::memcpy(line.bytes.data(), out.data(), static_cast<std::size_t>(length));
  line.length = static_cast<std::uint8_t>(length);
  return cut;
}

lineio::TextCounts pack_text(const std::uint8_t* text, int size, std::uint8_t* dst,
                             int dst_capacity, PackWork& work) {
  return pack_text_with(text, size, dst, dst_capacity, work, lineio::best_vectors());
}

lineio::TextCounts pack_text_with(const std::uint8_t* text, int size, std::uint8_t* dst,
                                  int dst_capacity, PackWork& work, lineio::Vectors vectors) {
  lineio::TextCounts counts;
  Chunk& chunk = work.chunk;
  ChunkChoice& choice = work.choice;
  for (;;) {
    const std::uint8_t* bytes = text + counts.taken;
    const int span =
        find_lines(bytes, size - counts.taken, dst_capacity - counts.written, chunk, vectors);
    if (chunk.count == 0) return counts;

    const std::uint16_t* state_at = chunk.notes.state_at.data();
    scan_text(bytes, span, chunk.notes, vectors);
    find_ends(state_at, span, choice, vectors);
    for (int k = 0; !chunk.as_is && k < chunk.count; ++k) {
      const ChunkLine& line = chunk.lines[static_cast<std::size_t>(k)];
      if (line.code_bytes) leave_out(line.start, line.start + line.length, choice);
    }
    choose_phrases(state_at, choice, vectors);

    chunk.line_notes.lines = chunk.count;
    if (chunk.as_is) {
      counts.written += write_chunk(bytes, span, state_at, choice, dst + counts.written);
      counts.taken += span;
      lineio::add_notes(counts.notes, chunk.line_notes);
      continue;
    }
    PhraseWalk walk = start_walk(choice);
    for (int k = 0; k < chunk.count; ++k) {
      const ChunkLine& line = chunk.lines[static_cast<std::size_t>(k)];
      const std::uint8_t* from = bytes + line.start;
      std::uint8_t* out = dst + counts.written;
      int packed = 0;
      if (line.code_bytes) {
        bool cut = false;
        packed = lineio::apply_to_bytes(pack_line, kLineCapacity, from, line.length, out, cut);
        if (cut) {
          lineio::note_line(chunk.line_notes.cut, k + 1, from, line.length);
        } else if (!comes_back_whole(line.length, out, packed)) {
          lineio::note_line(chunk.line_notes.restored_cut, k + 1, from, line.length);
        }
      } else {
        packed =
            write_packed(bytes, line.start, line.start + line.length, state_at, choice, walk, out);
      }
      out[packed] = lineio::kCarriageReturn;
      out[packed + 1] = lineio::kLineFeed;
      counts.written += packed + 2;
    }
    counts.taken += span;
    lineio::add_notes(counts.notes, chunk.line_notes);
  }
}

}  // namespace packtext::pack
