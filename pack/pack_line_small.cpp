// The small packer, for machines where the fast packer's automaton does not fit: one scan of
// the line looks up, at each position, the 3 to 8 bytes there in the hash tables of
// phrase_hash.h, one per phrase length, and notes every occurrence of every phrase; then the
// occurrences are taken table by table as the step-by-step method replaces them
// (phrase_choice.h gives the reasons), and the line is written with them replaced.
//
// The code is written for the instructions it runs on a 386 in 16-bit code, whose few
// registers the compiler spills at every turn: each length and table is a template argument,
// so that its tables' addresses and its lengths are constants.

#include <array>
#include <cstdint>
#include <utility>

#include "dictionary/phrase_dictionary.h"
#include "pack/pack_line.h"
#include "pack/phrase_hash.h"

namespace packtext::pack {

namespace {

using dictionary::kLongestPhrase;
using dictionary::kTableCount;

// The scan stops at the byte 0 that it puts after the line, which no phrase holds.
static_assert(kPhraseHash.class_of[0] == 0);

// Loads of several bytes at any address: the builtin, since a freestanding build (DOS) would
// call memcpy for std::memcpy.
inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

inline std::uint16_t load16(const std::uint8_t* p) {
  std::uint16_t v = 0;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

inline void store32(std::uint8_t* p, std::uint32_t v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// Whether the bytes a and b are the same, for the n bytes of a phrase: 3, or 4 and more,
// which two loads of 4 bytes cover, overlapping where n is below 8.
template <int N>
[[gnu::always_inline]] inline bool same_phrase(const std::uint8_t* a, const std::uint8_t* b) {
  if constexpr (N == 3) {
    return load16(a) == load16(b) && a[2] == b[2];
  } else {
    return load32(a) == load32(b) && load32(a + N - 4) == load32(b + N - 4);
  }
}

// The occurrences of each table's phrases, from the left: number << 8 | position, which
// orders them as the step-by-step method replaces them.
struct Occurrences {
  std::array<std::array<std::uint16_t, kLineCapacity>, kTableCount> keys;
  std::array<int, kTableCount> count;
};

// The step of the scan at the last byte of a phrase of table T that starts at text + i, with
// the hash and the mask of the tables still possible: notes the phrase if it is one, and
// tells whether a longer one may still start there.
template <int T>
[[gnu::always_inline]] inline bool scan_step(const std::uint8_t* text, int i, unsigned& hash,
                                             unsigned& tables, Occurrences& found) {
  constexpr int kLength = kLongestPhrase - T;
  const std::uint8_t byte_class = kPhraseHash.class_of[text[i + kLength - 1]];
  if (byte_class == 0) return false;
  hash = hash_step(hash, byte_class);
  const std::array<HashSlot, kHashSlots>& slots = kPhraseHash.slots[T];
  unsigned entry = slots[hash];
  tables &= entry;
  if ((tables & 1u << T) != 0) {
    const std::uint8_t* table_text = &kPhraseHash.text[kPhraseHash.first[T]];
    for (unsigned slot = hash; entry >> 8 != 0;) {
      const unsigned number = entry >> 8;
      if (same_phrase<kLength>(&table_text[(number - 1) * kLength], text + i)) {
        found.keys[T][found.count[T]++] = static_cast<std::uint16_t>(number << 8 | i);
        break;
      }
      slot = (slot + 1) % kHashSlots;
      entry = slots[slot];
    }
  }
  return (tables & ((1u << T) - 1)) != 0;
}

// Scans the text, which ends in a byte of class 0 (no phrase runs past it).
void find_occurrences(const std::uint8_t* text, int length, Occurrences& found) {
  found.count = {};
  for (int i = 0; i + dictionary::kShortestPhrase <= length; ++i) {
    const std::uint8_t first = kPhraseHash.class_of[text[i]];
    if (first == 0) continue;
    const std::uint8_t second = kPhraseHash.class_of[text[i + 1]];
    if (second == 0) {
      ++i;  // no phrase starts at the next position either
      continue;
    }
    unsigned hash = hash_step(hash_step(0, first), second);
    unsigned tables = (1u << kTableCount) - 1;
    scan_step<5>(text, i, hash, tables, found) && scan_step<4>(text, i, hash, tables, found) &&
        scan_step<3>(text, i, hash, tables, found) && scan_step<2>(text, i, hash, tables, found) &&
        scan_step<1>(text, i, hash, tables, found) && scan_step<0>(text, i, hash, tables, found);
  }
}

// What the line's bytes have become: 0 where a byte stays; the code byte and the index byte
// on the first two bytes of a phrase replaced, and 1 on the rest of its bytes. Cleared 4
// bytes at a time.
using Marks = std::array<std::uint8_t, kLineCapacity + 1>;

template <int kLength>
[[gnu::always_inline]] inline bool overlaps_taken(const Marks& marks, int position) {
  const std::uint8_t* at = &marks[position];
  if constexpr (kLength == 3) {
    return (load16(at) | at[2]) != 0;
  } else {
    return (load32(at) | load32(at + kLength - 4)) != 0;
  }
}

template <int T>
void take(Marks& marks, std::uint16_t key) {
  const int position = key & 0xFF;
  marks[position] = static_cast<std::uint8_t>(dictionary::kFirstCodeByte + T);
  marks[position + 1] = dictionary::index_byte(key >> 8);
  for (int k = 2; k < kLongestPhrase - T; ++k) marks[position + k] = 1;
}

// Takes the occurrences of table T that overlap no phrase of a longer table. Those that
// overlap each other form clusters, in which the order of phrase numbers, then positions,
// decides; a cluster lies kLength or more from the next, so each is settled alone.
template <int T>
void choose(Occurrences& found, Marks& marks) {
  constexpr int kLength = kLongestPhrase - T;
  std::uint16_t* keys = found.keys[T].data();
  int count = 0;
  for (int j = 0; j < found.count[T]; ++j) {
    if (!overlaps_taken<kLength>(marks, keys[j] & 0xFF)) keys[count++] = keys[j];
  }
  for (int a = 0; a < count;) {
    int b = a + 1;
    while (b < count && (keys[b] & 0xFF) - (keys[b - 1] & 0xFF) < kLength) ++b;
    if (b == a + 1) {
      take<T>(marks, keys[a]);
    } else {
      for (int j = a + 1; j < b; ++j) {
        const std::uint16_t key = keys[j];
        int to = j;
        for (; to > a && keys[to - 1] > key; --to) keys[to] = keys[to - 1];
        keys[to] = key;
      }
      for (int j = a; j < b; ++j) {
        if (!overlaps_taken<kLength>(marks, keys[j] & 0xFF)) take<T>(marks, keys[j]);
      }
    }
    a = b;
  }
}

template <std::size_t... T>
void choose_all(Occurrences& found, Marks& marks, std::index_sequence<T...> /*tables*/) {
  (choose<T>(found, marks), ...);
}

// Copies the line to text with its code bytes doubled: in one pass where the result fits,
// else pass by pass, one per code byte, since their order decides what the line loses.
// Returns the length, and cut tells whether bytes were pushed out.
int double_into(const lineio::BoundedLine& line, std::uint8_t* text, bool& cut) {
  const int length = line.length;
  // Code bytes lie above 127, which text seldom has: words of bytes are looked at first.
  std::uint32_t high = 0;
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    const std::uint32_t word = load32(&line.bytes[i]);
    store32(&text[i], word);
    high |= word;
  }
  for (; i < length; ++i) {
    text[i] = line.bytes[i];
    high |= text[i];
  }
  cut = false;
  if ((high & 0x80808080) == 0) return length;
  int code_bytes = 0;
  for (i = 0; i < length; ++i) code_bytes += dictionary::is_code_byte(line.bytes[i]);
  if (code_bytes == 0) return length;
  int n = length;
  if (length + code_bytes <= line.capacity) {
    n = length + code_bytes;
    for (int from = length, to = n; from > 0;) {
      const std::uint8_t b = text[--from];
      text[--to] = b;
      if (dictionary::is_code_byte(b)) text[--to] = b;
    }
    return n;
  }
  cut = true;
  for (int c = dictionary::kFirstCodeByte; c <= dictionary::kLastCodeByte; ++c) {
    for (i = 0; i < n; ++i) {
      if (text[i] != c) continue;
      // The copy goes after the byte, and at the capacity the last byte falls out.
      const int kept = n < line.capacity ? n : n - 1;
      for (int k = kept; k > i + 1; --k) text[k] = text[k - 1];
      if (i + 1 < line.capacity) text[i + 1] = static_cast<std::uint8_t>(c);
      n = kept + 1;
      ++i;
    }
  }
  return n;
}

}  // namespace

bool pack_line_small(lineio::BoundedLine& line) {
  // The line with a byte of class 0 after it.
  std::array<std::uint8_t, kLineCapacity + 1> text;
  bool cut = false;
  const int length = double_into(line, text.data(), cut);
  text[length] = 0;

  Occurrences found;
  find_occurrences(text.data(), length, found);
  Marks marks;
  for (int i = 0; i < length; i += 4) store32(&marks[i], 0);
  choose_all(found, marks, std::make_index_sequence<kTableCount>());

  int n = 0;
  for (int p = 0; p < length;) {
    const std::uint8_t mark = marks[p];
    if (mark == 0) {
      line.bytes[n++] = text[p++];
    } else {
      line.bytes[n++] = mark;
      line.bytes[n++] = marks[p + 1];
      p += dictionary::phrase_length(mark);
    }
  }
  line.length = static_cast<std::uint8_t>(n);
  return cut;
}

}  // namespace packtext::pack
