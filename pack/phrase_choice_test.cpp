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

// The best vector instructions the processor has find the same ends and choose the same phrases
// as the baseline: on texts of up to a chunk's span of random lines, and on long runs of one
// character, which make clusters of rivals of every length.
TEST(PhraseChoice, SameOnEveryVectorSet) {
  const ChoiceVectors best = best_choice_vectors();
  if (best == ChoiceVectors::baseline) GTEST_SKIP() << "only the baseline here";
  std::mt19937 rng(20261222);
  const auto baseline = std::make_unique<ChunkChoice>();
  const auto other = std::make_unique<ChunkChoice>();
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
    find_ends(notes.state_at.data(), span, *baseline, ChoiceVectors::baseline);
    find_ends(notes.state_at.data(), span, *other, best);
    const auto words = static_cast<std::size_t>(baseline->words) + 2;
    for (std::size_t t = 0; t < baseline->ends.size(); ++t) {
      EXPECT_TRUE(std::equal(baseline->ends[t].begin(), baseline->ends[t].begin() + words,
                             other->ends[t].begin()))
          << "text " << i << ", table " << t;
    }
    choose_phrases(notes.state_at.data(), *baseline, ChoiceVectors::baseline);
    choose_phrases(notes.state_at.data(), *other, best);
    EXPECT_TRUE(std::equal(baseline->starts.begin(), baseline->starts.begin() + words,
                           other->starts.begin()))
        << "text " << i;
    EXPECT_TRUE(
        std::equal(baseline->lasts.begin(), baseline->lasts.begin() + words, other->lasts.begin()))
        << "text " << i;
  }
}

}  // namespace
}  // namespace pack
