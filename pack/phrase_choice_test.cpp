#include "pack/phrase_choice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "pack/phrase_automaton.h"
#include "tests/line_examples.h"

namespace pack {
namespace {

// What a scan notes over a text: the state after each byte, and cleared notes past it.
Notes<kChunkSpan> scan(const std::string& text) {
  Notes<kChunkSpan> notes{};
  std::size_t state = 0;
  for (std::size_t p = 0; p < text.size(); ++p) {
    state = step(state, static_cast<std::uint8_t>(text[p]));
    notes.state_at[p] = static_cast<std::uint16_t>(state);
  }
  return notes;
}

// Every set of vector instructions the processor has chooses the same phrases as the
// baseline: on texts of a chunk's span of random lines, and on long runs of one character,
// which make clusters of rivals of every length.
TEST(PhraseChoice, SameOnEveryVectorSet) {
  if (!can_choose_on(ChoiceVectors::avx2)) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 rng(20261222);
  const auto baseline = std::make_unique<ChunkChoice>();
  const auto avx2 = std::make_unique<ChunkChoice>();
  for (int i = 0; i < 300; ++i) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(kChunkSpan)) {
      text += i % 10 == 0 ? std::string(std::uniform_int_distribution<int>(1, 200)(rng), ' ')
                          : testing_support::random_text_line(rng, 254);
      text += "\r\n";
    }
    text.resize(std::uniform_int_distribution<std::size_t>(1, kChunkSpan)(rng));
    const Notes<kChunkSpan> notes = scan(text);
    const int span = static_cast<int>(text.size());
    find_ends(notes.state_at.data(), span, *baseline);
    find_ends(notes.state_at.data(), span, *avx2);
    choose_phrases(notes.state_at.data(), *baseline, ChoiceVectors::baseline);
    choose_phrases(notes.state_at.data(), *avx2, ChoiceVectors::avx2);
    const auto words = static_cast<std::size_t>(baseline->words) + 2;
    EXPECT_TRUE(std::equal(baseline->starts.begin(), baseline->starts.begin() + words,
                           avx2->starts.begin()))
        << "text " << i;
    EXPECT_TRUE(
        std::equal(baseline->lasts.begin(), baseline->lasts.begin() + words, avx2->lasts.begin()))
        << "text " << i;
  }
}

}  // namespace
}  // namespace pack
