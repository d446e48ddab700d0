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

namespace packtext::pack {
namespace {

// What a scan notes over a text: the state after each byte, and cleared notes past it.
template <int N>
Notes<N> scan(const std::string& text) {
  Notes<N> notes{};
  std::size_t state = 0;
  for (std::size_t p = 0; p < text.size(); ++p) {
    state = step(state, static_cast<std::uint8_t>(text[p]));
    notes.state_at[p] = static_cast<std::uint16_t>(state);
  }
  return notes;
}

// Random texts of up to N bytes: lines, and every tenth text runs of spaces, which make
// clusters of rivals of every length.
template <int N>
std::string random_text(std::mt19937& rng, int i) {
  std::string text;
  while (text.size() < static_cast<std::size_t>(N)) {
    text += i % 10 == 0 ? std::string(std::uniform_int_distribution<int>(1, 200)(rng), ' ')
                        : testing_support::random_text_line(rng, 254);
    text += "\r\n";
  }
  text.resize(std::uniform_int_distribution<std::size_t>(1, N)(rng));
  return text;
}

template <int N>
void expect_same_as_baseline(lineio::Vectors best, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const auto baseline = std::make_unique<PhraseChoice<N>>();
  const auto other = std::make_unique<PhraseChoice<N>>();
  for (int i = 0; i < 300; ++i) {
    const std::string text = random_text<N>(rng, i);
    const Notes<N> notes = scan<N>(text);
    const int span = static_cast<int>(text.size());
    find_ends(notes.state_at.data(), span, *baseline, lineio::Vectors::baseline);
    find_ends(notes.state_at.data(), span, *other, best);
    const auto words = static_cast<std::size_t>(baseline->words) + 2;
    for (std::size_t t = 0; t < baseline->ends.size(); ++t) {
      EXPECT_TRUE(std::equal(baseline->ends[t].begin(), baseline->ends[t].begin() + words,
                             other->ends[t].begin()))
          << N << "-byte text " << i << ", table " << t;
    }
    choose_phrases(notes.state_at.data(), *baseline, lineio::Vectors::baseline);
    choose_phrases(notes.state_at.data(), *other, best);
    EXPECT_TRUE(std::equal(baseline->starts.begin(), baseline->starts.begin() + words,
                           other->starts.begin()))
        << N << "-byte text " << i;
    EXPECT_TRUE(
        std::equal(baseline->lasts.begin(), baseline->lasts.begin() + words, other->lasts.begin()))
        << N << "-byte text " << i;
  }
}

// The best vector instructions the processor has find the same ends and choose the same phrases
// as the baseline, for a chunk and for a line.
TEST(PhraseChoice, SameOnEveryVectorSet) {
  const lineio::Vectors best = lineio::best_vectors();
  if (best == lineio::Vectors::baseline) GTEST_SKIP() << "only the baseline here";
  expect_same_as_baseline<kChunkSpan>(best, 20261222);
  expect_same_as_baseline<kLineCapacity>(best, 20261223);
}

}  // namespace
}  // namespace packtext::pack
