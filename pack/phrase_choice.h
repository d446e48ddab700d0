// The phrases a scanned text is packed with, chosen for the whole text at once. No phrase
// holds a CR or an LF, so the occurrences of one line never overlap those of another, and
// choosing over many lines together gives what each line would get on its own.
//
// The occurrences are taken in the order in which the step-by-step method replaces them:
// table by table from 8 characters down, within a table by phrase number, then from the
// left, each unless it overlaps one already taken. That order gives the same bytes because a
// replacement never makes a new occurrence (pairs lie above 126, phrases within 32 to 126)
// and only removes those that overlap it.
//
// Positions are bits of sets of 64-bit words. Each step of a table works on every word alike,
// from the word and its neighbours, so that the compiler takes several words at once. Only
// where two free occurrences of one table overlap does the order of phrase numbers come into
// it.

#ifndef PACK_PHRASE_CHOICE_H_
#define PACK_PHRASE_CHOICE_H_

#include <array>
#include <cstdint>

#include "dictionary/phrase_dictionary.h"
#include "lineio/vector_dispatch.h"
#include "pack/line_chunk.h"

namespace packtext::pack {

// For a text of up to N bytes: a chunk's, or a line's.
template <int N>
struct PhraseChoice {
  static_assert(N <= 0xFFFF, "the contest keeps a position in 16 bits");
  static constexpr int kWords = (N + 63) / 64;
  using Set = std::array<std::uint64_t, kWords + 2>;

  // Position p is bit p % 64 of word p / 64 + 1: words 0 and words + 1 stay empty, so that
  // every word of the text has a neighbour on each side.
  std::array<Set, dictionary::kTableCount> ends;  // where each table's phrases end
  Set starts;                                     // the first bytes of the chosen phrases
  Set lasts;                                      // and their last bytes
  Set taken;                                      // and all their bytes
  Set free_ends;                                  // the current table's free ends
  Set alone;                                      // of them, those that overlap no other
  Set rivals;                                     // and those that do
  std::array<std::uint32_t, N> contest;           // its rivals: number << 16 | end
  int words;                                      // the words that hold the text
};

// The choice runs on the vectors given, which the processor must have: on x86-64 the target's
// own (SSE2), or AVX2, which takes twice the positions at a time; it has no AVX-512 code of its
// own.

// Sets the ends of every table's phrases in the first span bytes of a text from the states
// its scan noted there (readable 16 positions past the span), and clears the chosen ones.
template <int N>
void find_ends(const std::uint16_t* state_at, int span, PhraseChoice<N>& choice,
               lineio::Vectors vectors = lineio::best_vectors());

// Leaves positions [from, to) out of the choice: for a line that is packed on its own.
template <int N>
void leave_out(int from, int to, PhraseChoice<N>& choice);

// Chooses the phrases, in starts and lasts, from the ends found.
template <int N>
void choose_phrases(const std::uint16_t* state_at, PhraseChoice<N>& choice,
                    lineio::Vectors vectors = lineio::best_vectors());

// Built in phrase_choice.cpp for these sizes only.
using ChunkChoice = PhraseChoice<kChunkSpan>;
using LineChoice = PhraseChoice<kLineCapacity>;
extern template void find_ends(const std::uint16_t*, int, ChunkChoice&, lineio::Vectors);
extern template void find_ends(const std::uint16_t*, int, LineChoice&, lineio::Vectors);
extern template void leave_out(int, int, ChunkChoice&);
extern template void choose_phrases(const std::uint16_t*, ChunkChoice&, lineio::Vectors);
extern template void choose_phrases(const std::uint16_t*, LineChoice&, lineio::Vectors);

}  // namespace packtext::pack

#endif  // PACK_PHRASE_CHOICE_H_
