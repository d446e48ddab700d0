#include "pack/phrase_choice.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lineio/vector_dispatch.h"
#include "pack/phrase_automaton.h"

namespace packtext::pack {

namespace {

using dictionary::kLongestPhrase;
using dictionary::kTableCount;
using Word = std::uint64_t;

// A word of a set shifted k positions up or down (k from 1 to 63), with the bits that cross
// from the word before or after it.
constexpr Word up(Word word, Word before, int k) {
  return word << k | before >> (64 - k);
}
constexpr Word down(Word word, Word after, int k) {
  return word >> k | after << (64 - k);
}

// A word and its neighbour, for reaches in steps that double. A reach of at most 7 takes only
// the neighbour's 7 bits next to the word, and those never need the neighbour's own
// neighbour: the neighbour is spread as if it had none. (A word shifted by one before its
// reach has a neighbour that lacks the one bit its own neighbour would shift in, which lies
// beyond those 7 bits as well.)
struct Pair {
  Word word;
  Word next_to;
};

// Positions p for which one of p - M ... p is in the set (kUpward) or one of p ... p + M.
inline constexpr bool kUpward = true;
inline constexpr bool kDownward = false;

template <int M, bool kUp>
[[gnu::always_inline]] inline Pair reach(Pair a) {
  static_assert(M <= kLongestPhrase - 1, "a reach takes only 7 bits of the neighbour");
  if constexpr (M > 0) {
    constexpr int kHalf = M / 2;
    constexpr int kStep = M - kHalf;
    a = reach<kHalf, kUp>(a);
    if constexpr (kUp) {
      a = {a.word | up(a.word, a.next_to, kStep), a.next_to | a.next_to << kStep};
    } else {
      a = {a.word | down(a.word, a.next_to, kStep), a.next_to | a.next_to >> kStep};
    }
  }
  return a;
}

// The bytes of a phrase of table T: the word of its first byte in the sets, and their bits
// from there on.
template <int T>
struct PhraseBytes {
  static constexpr int kLength = kLongestPhrase - T;
  static constexpr Word kBits = (Word{1} << kLength) - 1;
  std::size_t word;
  int bit;
};

// Those of the phrase that ends at position e.
template <int T>
PhraseBytes<T> bytes_ending_at(int e) {
  const int first = e - PhraseBytes<T>::kLength + 1;
  return {static_cast<std::size_t>(first / 64) + 1, first % 64};
}

// Whether any byte of the phrase of table T that ends at e is taken.
template <int T, int N>
bool overlaps_taken(int e, const PhraseChoice<N>& choice) {
  const PhraseBytes<T> bytes = bytes_ending_at<T>(e);
  const Word run = choice.taken[bytes.word] >> bytes.bit | choice.taken[bytes.word + 1]
                                                               << 1 << (63 - bytes.bit);
  return (run & PhraseBytes<T>::kBits) != 0;
}

// Adds the phrase of table T that ends at position e.
template <int T, int N>
void add_one(int e, PhraseChoice<N>& choice) {
  const PhraseBytes<T> bytes = bytes_ending_at<T>(e);
  choice.lasts[static_cast<std::size_t>(e / 64) + 1] |= Word{1} << (e % 64);
  choice.starts[bytes.word] |= Word{1} << bytes.bit;
  choice.taken[bytes.word] |= PhraseBytes<T>::kBits << bytes.bit;
  choice.taken[bytes.word + 1] |= PhraseBytes<T>::kBits >> 1 >> (63 - bytes.bit);
}

// Settles the rivals of table T: clusters of free occurrences that overlap one another, in
// the contest from the left. Each is taken in the order of phrase number, then from the left,
// unless it overlaps one taken before it; only members of its cluster can, since free
// occurrences overlap no phrase of a longer table, and rivals of different clusters lie
// kLength or more apart. So the taken set tells, as it grows.
template <int T, int N>
void settle(int count, PhraseChoice<N>& choice) {
  constexpr int kLength = kLongestPhrase - T;
  auto* contest = choice.contest.data();
  const auto end_of = [](std::uint32_t key) { return static_cast<int>(key & 0xFFFF); };
  for (int i = 0; i < count;) {
    int j = i + 1;
    std::uint32_t numbers = 0;  // bits where the members' numbers differ from the first's
    while (j < count && end_of(contest[j]) - end_of(contest[j - 1]) < kLength) {
      numbers |= (contest[j] ^ contest[i]) >> 16;
      ++j;
    }
    if (j - i == 2) {
      // The commonest case: the lower key wins (the lower phrase number, or the left one of
      // one phrase), and the other overlaps it.
      add_one<T>(end_of(std::min(contest[i], contest[i + 1])), choice);
      i = j;
      continue;
    }
    if (numbers == 0) {
      // Of one phrase throughout, as in a run of one character: in order from the left
      // already, each member is taken unless it ends within kLength of the one taken before
      // it. Ends rise by one at least from member to member, so the next member that can be
      // taken is at most kLength further, and exactly that far in a run without gaps.
      for (int k = i; k < j;) {
        const int e = end_of(contest[k]);
        add_one<T>(e, choice);
        if (k + kLength < j && end_of(contest[k + kLength]) == e + kLength) {
          k += kLength;
        } else {
          for (++k; k < j && end_of(contest[k]) - e < kLength; ++k) {
          }
        }
      }
      i = j;
      continue;
    }
    // Otherwise sorted by insertion, since clusters are short.
    for (int k = i + 1; k < j; ++k) {
      const std::uint32_t key = contest[k];
      int to = k;
      for (; to > i && contest[to - 1] > key; --to) contest[to] = contest[to - 1];
      contest[to] = key;
    }
    for (int k = i; k < j; ++k) {
      const int e = end_of(contest[k]);
      if (!overlaps_taken<T>(e, choice)) add_one<T>(e, choice);
    }
    i = j;
  }
}

// Chooses the occurrences of table T, given the phrases of longer tables already chosen.
// Always inlined, so that it is compiled for the vector instructions of its caller.
template <int T, int N>
[[gnu::always_inline]] inline void choose(const std::uint16_t* state_at, PhraseChoice<N>& choice) {
  constexpr int kLength = kLongestPhrase - T;
  const int words = choice.words;
  const auto& ends = choice.ends[T];
  auto& free_ends = choice.free_ends;
  auto& alone = choice.alone;
  auto& rivals = choice.rivals;
  // A line on its own often has no phrase of a table at all; a chunk of lines has.
  if constexpr (PhraseChoice<N>::kWords <= 4) {
    Word any = 0;
    for (int w = 1; w <= words; ++w) any |= ends[w];
    if (any == 0) return;
  }

  // An occurrence ending at e is free unless one of e - kLength + 1 ... e is taken. Each of
  // these loops works on every word alike, from its neighbours, so the compiler can take
  // several words at once.
  for (int w = 1; w <= words; ++w) {
    if constexpr (T == 0) {
      free_ends[w] = ends[w];  // nothing is taken yet
    } else {
      free_ends[w] =
          ends[w] & ~reach<kLength - 1, kUpward>(Pair{choice.taken[w], choice.taken[w - 1]}).word;
    }
  }

  // A free occurrence that overlaps no other free one of its table is chosen whatever the
  // order; the others, with another within kLength - 1 on either side, go to the contest.
  for (int w = 1; w <= words; ++w) {
    const Word f = free_ends[w];
    const Word later =
        reach<kLength - 2, kDownward>(Pair{down(f, free_ends[w + 1], 1), free_ends[w + 1] >> 1})
            .word;
    const Word earlier =
        reach<kLength - 2, kUpward>(Pair{up(f, free_ends[w - 1], 1), free_ends[w - 1] << 1}).word;
    rivals[w] = f & (later | earlier);
    alone[w] = f & ~(later | earlier);
  }
  alone[static_cast<std::size_t>(words) + 1] = 0;
  for (int w = 1; w <= words; ++w) {
    const Word a = alone[w];
    const Word after = alone[w + 1];
    choice.lasts[w] |= a;
    choice.starts[w] |= down(a, after, kLength - 1);
    choice.taken[w] |= reach<kLength - 1, kDownward>(Pair{a, after}).word;
  }

  int count = 0;
  for (int w = 1; w <= words; ++w) {
    for (Word bits = rivals[w]; bits != 0; bits &= bits - 1) {
      const int e = (w - 1) * 64 + std::countr_zero(bits);
      choice.contest[static_cast<std::size_t>(count++)] =
          static_cast<std::uint32_t>(number_at(state_at[e], T)) << 16 |
          static_cast<std::uint32_t>(e);
    }
  }
  if (count != 0) settle<T>(count, choice);
}

template <int N, int... T>
[[gnu::always_inline]] inline void choose_all(const std::uint16_t* state_at,
                                              PhraseChoice<N>& choice,
                                              std::integer_sequence<int, T...> /*tables*/) {
  (choose<T>(state_at, choice), ...);
}

template <int N>
void choose_on_baseline(const std::uint16_t* state_at, PhraseChoice<N>& choice) {
  choose_all(state_at, choice, std::make_integer_sequence<int, kTableCount>{});
}

#if defined(LINEIO_AVX2_DISPATCH)
// The same steps compiled for AVX2 in this function alone, which nothing else calls into:
// no code outside it needs the instructions.
template <int N>
[[gnu::target("avx2")]] void choose_on_avx2(const std::uint16_t* state_at,
                                            PhraseChoice<N>& choice) {
  choose_all(state_at, choice, std::make_integer_sequence<int, kTableCount>{});
}
#endif

#if defined(__SSE2__)
// Table t's ends at sixteen positions are a quarter of a word of its set: quarter k holds
// positions 16k to 16k + 15, as a little-endian word takes them. Sets quarter k, and with 32
// bits (k even) quarter k + 1 too, which is the other half of the same word.
template <typename Bits, int N>
void set_quarters(int k, int t, Bits bits, PhraseChoice<N>& choice) {
  static_assert(sizeof bits == 2 || sizeof bits == 4);
  std::memcpy(reinterpret_cast<std::uint16_t*>(&choice.ends[t][1]) + k, &bits, sizeof bits);
}

// Gathers quarters k ... of the ends from the notes up to the span: the masks of sixteen
// positions at a time as bytes, then table t's bit moved to the top of each byte.
template <int N>
void gather_quarters(const std::uint16_t* state_at, int k, int span, PhraseChoice<N>& choice) {
  const __m128i low = _mm_set1_epi16(kTableMaskOfState);
  for (; 16 * k < span; ++k) {
    const auto* at = reinterpret_cast<const __m128i*>(state_at + 16 * k);
    const __m128i masks = _mm_packus_epi16(_mm_and_si128(_mm_loadu_si128(at), low),
                                           _mm_and_si128(_mm_loadu_si128(at + 1), low));
    for (int t = 0; t < kTableCount; ++t) {
      set_quarters(k, t,
                   static_cast<std::uint16_t>(
                       _mm_movemask_epi8(_mm_sll_epi16(masks, _mm_cvtsi32_si128(7 - t)))),
                   choice);
    }
  }
}
#endif

#if defined(LINEIO_AVX2_DISPATCH)
// The same two quarters at a time, as long as the 32 notes read lie within the span and the
// 16 past it that are readable; returns the quarter to go on from.
template <int N>
[[gnu::target("avx2")]] int gather_pairs_of_quarters(const std::uint16_t* state_at, int span,
                                                     PhraseChoice<N>& choice) {
  const __m256i low = _mm256_set1_epi16(kTableMaskOfState);
  int k = 0;
  for (; 16 * k + 32 <= span + 16; k += 2) {
    const auto* at = reinterpret_cast<const __m256i*>(state_at + 16 * k);
    // The packing works within each half of the register; the permutation puts the
    // positions back in order.
    const __m256i masks = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_and_si256(_mm256_loadu_si256(at), low),
                            _mm256_and_si256(_mm256_loadu_si256(at + 1), low)),
        0xD8);
    for (int t = 0; t < kTableCount; ++t) {
      set_quarters(k, t,
                   static_cast<std::uint32_t>(
                       _mm256_movemask_epi8(_mm256_sll_epi16(masks, _mm_cvtsi32_si128(7 - t)))),
                   choice);
    }
  }
  return k;
}
#endif

}  // namespace

template <int N>
void find_ends(const std::uint16_t* state_at, int span, PhraseChoice<N>& choice,
               [[maybe_unused]] lineio::Vectors vectors) {
  const int words = (span + 63) / 64;
  choice.words = words;
  const auto clear = [words](typename PhraseChoice<N>::Set& set) {
    std::memset(set.data(), 0, sizeof(Word) * static_cast<std::size_t>(words + 2));
  };
  clear(choice.starts);
  clear(choice.lasts);
  clear(choice.taken);
  choice.free_ends[0] = 0;
  choice.free_ends[static_cast<std::size_t>(words) + 1] = 0;
  for (auto& ends : choice.ends) {
    ends[0] = 0;
    ends[static_cast<std::size_t>(words) + 1] = 0;
  }
  if (words == 0) return;
#if defined(__SSE2__)
  int k = 0;
#if defined(LINEIO_AVX2_DISPATCH)
  if (vectors != lineio::Vectors::baseline) k = gather_pairs_of_quarters(state_at, span, choice);
#endif
  // Quarters of the last word past the gathered ones keep what an earlier text left there,
  // which the mask below clears with the rest past the span.
  gather_quarters(state_at, k, span, choice);
#else
  // Each table's bit of eight masks at a time, gathered into eight bits of its set.
  for (auto& ends : choice.ends) clear(ends);
  for (int g = 0; 8 * g < span; ++g) {
    Word masks = 0;
    for (int i = 0; i < 8; ++i) {
      masks |= static_cast<Word>(state_at[8 * g + i] & kTableMaskOfState) << (8 * i);
    }
    for (int t = 0; t < kTableCount; ++t) {
      const Word bits = ((masks >> t) & 0x0101010101010101) * 0x0102040810204080 >> 56;
      choice.ends[t][static_cast<std::size_t>(g / 8 + 1)] |= bits << (8 * (g % 8));
    }
  }
#endif
  // What lies past the span is not of this text.
  if (span % 64 != 0) {
    const Word inside = (Word{1} << (span % 64)) - 1;
    for (auto& ends : choice.ends) ends[static_cast<std::size_t>(words)] &= inside;
  }
}

template <int N>
void leave_out(int from, int to, PhraseChoice<N>& choice) {
  for (int p = from; p < to; p = (p / 64 + 1) * 64) {
    Word bits = ~Word{0} << (p % 64);
    if (to - (p / 64) * 64 < 64) bits &= (Word{1} << (to % 64)) - 1;
    for (auto& ends : choice.ends) ends[static_cast<std::size_t>(p / 64) + 1] &= ~bits;
  }
}

template <int N>
void choose_phrases(const std::uint16_t* state_at, PhraseChoice<N>& choice,
                    [[maybe_unused]] lineio::Vectors vectors) {
#if defined(LINEIO_AVX2_DISPATCH)
  if (vectors != lineio::Vectors::baseline) {
    choose_on_avx2(state_at, choice);
    return;
  }
#endif
  choose_on_baseline(state_at, choice);
}

template void find_ends(const std::uint16_t*, int, ChunkChoice&, lineio::Vectors);
template void find_ends(const std::uint16_t*, int, LineChoice&, lineio::Vectors);
template void leave_out(int, int, ChunkChoice&);
template void choose_phrases(const std::uint16_t*, ChunkChoice&, lineio::Vectors);
template void choose_phrases(const std::uint16_t*, LineChoice&, lineio::Vectors);

}  // namespace packtext::pack
