// The packer takes buffered lines a chunk at a time: the lines that start in the next 8 KiB
// of text, found as lineio::split_line would find them one after another, and the storage for
// what its scan of their text notes. The scan runs over the whole chunk as one text, in
// pieces at once; the automaton starts afresh at each line end, since CR and LF belong to no
// phrase, so every line finds what a scan of its own would.

#ifndef PACK_LINE_CHUNK_H_
#define PACK_LINE_CHUNK_H_

#include <array>
#include <cstdint>

#include "lineio/line_notes.h"
#include "lineio/text_marker.h"
#include "pack/pack_line.h"
#include "pack/phrase_automaton.h"

namespace packtext::pack {

// A chunk ends with the line that reaches this. In paired runs 8 KiB took 2% less time than
// 4 KiB, which pays each chunk's fixed steps twice as often, and 16 KiB took 3% more.
inline constexpr int kChunkBytes = 8192;
inline constexpr int kChunkLines = 512;
// A bound on the bytes a chunk's lines and line ends take: a line that starts just before
// kChunkBytes, of the longest length, and a CR LF.
inline constexpr int kChunkSpan = kChunkBytes + kLineCapacity + 2;

// The marks of a chunk: its bytes and those of the longest line that starts in it, to its CR.
using ChunkMarks = lineio::TextMarks<kChunkBytes + kLineCapacity + 1>;

struct ChunkLine {
  int start;  // in the chunk
  int length;
  bool code_bytes;  // has bytes 249 to 254, to be doubled first
};

struct Chunk {
  std::array<ChunkLine, kChunkLines> lines;  // filled unless find_plain_lines took the chunk
  int count = 0;
  // Every line ends in CR LF and has no code byte: the packed chunk is its text with the
  // phrases replaced, line ends and all.
  bool as_is = false;
  // What find_lines notes of the lines, numbered within the chunk: those with no code byte
  // that are too long to come back whole, and those ended by a CR alone.
  lineio::LineNotes line_notes;
  Notes<kChunkSpan> notes;
};

// Puts into the chunk the lines at the start of the rest bytes of text, as lineio::split_line
// finds them one after another, for as long as dst keeps space for the longest that each
// can give (its own length, or the capacity where code bytes may lengthen it, and a CR LF);
// returns the bytes they take. A chunk taken as it is gets its count alone. The text is marked
// on the vectors, which the processor must have.
int find_lines(const std::uint8_t* bytes, int rest, int dst_capacity, Chunk& chunk,
               lineio::Vectors vectors);

}  // namespace packtext::pack

#endif  // PACK_LINE_CHUNK_H_
