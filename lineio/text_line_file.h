// Text line files: files read or written line by line in the DOS text convention.
//
// A line ends with CR LF; an LF right after a CR belongs to the line end, a lone LF is data,
// and the first Ctrl-Z (byte 26) ends the text. Lines pass through a buffer of 128-byte
// blocks: reads ask the host for up to 128 bytes at a time, and writes reach the file in
// 128-byte blocks, the last shorter block at close. A failed operation sets the pending error
// number, which the program frame turns into the failure stop; while it is set, at_end,
// read_line and write_line do nothing.
//
// Regular files are read and written in requests of many blocks at once, and the files hold
// what 128-byte requests would have left in them: reading a regular file affects no one else,
// and the whole blocks buffered for a file being written are handed over before the program
// stops and before it reads from a pipe or a terminal, where it may wait. (Ctrl-C at any other
// moment may find up to 64 KiB fewer of them written.) A write that fails in bulk is found
// by the operation that hands the bulk over (a later write_line, the close, or a read from a
// pipe), with the number that 128-byte requests would have met. Pipes, terminals and devices
// see requests of 128 bytes, as the text convention expects.

#ifndef LINEIO_TEXT_LINE_FILE_H_
#define LINEIO_TEXT_LINE_FILE_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lineio/bounded_line.h"
#include "lineio/host_file.h"
#include "lineio/line_cuts.h"

namespace lineio {

inline constexpr int kBlockBytes = 128;
// The request size for regular files: a whole number of blocks.
inline constexpr int kBulkBytes = 512 * kBlockBytes;
// Bytes that the buffer holds past its requests, so that text handed out by take_text can be
// read, and its room written, a line's storage and sixteen bytes beyond their ends.
inline constexpr int kSpareBytes = kMaxLineCapacity + 16;

inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kControlZ = 26;

inline constexpr int kErrorNotOpen = 103;
inline constexpr int kErrorNotOpenForReading = 104;
inline constexpr int kErrorNotOpenForWriting = 105;

// 0 while nothing has failed; otherwise the number of the failure.
extern int pending_error;

enum class FileMode : std::uint8_t { closed, reading, writing };

struct TextLineFile {
  HostFile host;
  FileMode mode = FileMode::closed;
  int request = kBlockBytes;  // bytes per host request
  int position = 0;           // reading: next byte to hand out; writing: next free byte
  int end = 0;                // reading: number of valid bytes
  int text_end = 0;           // reading: the first Ctrl-Z in the buffer, or end
  std::array<std::uint8_t, kBulkBytes + kSpareBytes> buffer{};
};

void open_read(TextLineFile& file, const char* name);
void create_write(TextLineFile& file, const char* name);
// The same for the output of a program that reads input: refused with 5 when it is the input
// itself by another name, and when new, made no more open than a regular input.
void create_write(TextLineFile& file, const char* name, const TextLineFile& input);
// True at the end of the text (end of file or Ctrl-Z). May read ahead; consumes nothing.
bool at_end(TextLineFile& file);
// Reads one line, keeping at most the line's capacity of bytes and skipping the rest of it;
// true when there was a rest to skip: the line was cut.
bool read_line(TextLineFile& file, BoundedLine& line);
void write_line(TextLineFile& file, const BoundedLine& line);
void close(TextLineFile& file);

// The first line of size bytes of text, where the text holds the line, its CR and the byte
// after the CR (which tells whether an LF belongs to the line end), and the line is shorter
// than the capacity: gives the line's length and where the next line starts. The text is
// readable 16 bytes past size. Most lines are found this way, with one search.
inline bool split_line(const std::uint8_t* text, int size, int capacity, int& length, int& next) {
  const int limit = std::min(size, capacity);
#if defined(__SSE2__)
  // Sixteen bytes at a time, inline: most lines are short.
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  int k = 0;
  unsigned hits = 0;
  for (; k < limit; k += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
    hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr)));
    if (hits != 0) break;
  }
  if (hits == 0) return false;
  length = k + std::countr_zero(hits);
  if (length >= limit) return false;
#else
  if (limit <= 0) return false;
  const void* cr = std::memchr(text, kCarriageReturn, static_cast<std::size_t>(limit));
  if (cr == nullptr) return false;
  length = static_cast<int>(static_cast<const std::uint8_t*>(cr) - text);
#endif
  const int after = length + 1;
  if (after >= size) return false;
  next = after + (text[after] == kLineFeed);
  return true;
}

// Text passed from one file to another where it lies in their buffers.
struct TextTransfer {
  const std::uint8_t* text;  // the text read and not yet taken; readable kSpareBytes past size
  int size;
  std::uint8_t* room;  // where lines to write go; writable kSpareBytes past room_size
  int room_size;
};

// What a program took of a TextTransfer's text and wrote in its room, and the lines it took,
// counted from 1 in this text, with those it cut.
struct TextCounts {
  int taken = 0;
  int written = 0;
  LineCuts cuts;
};

// The fast way for a program that reads lines, turns each into another and writes it. When
// nothing has failed and the files are open for reading and writing, take_text hands out the
// text buffered for from, and the room left in the buffer of to before its next request. The
// program takes whole lines from the start of the text, as split_line finds them with its
// line capacity, writes each turned line and a CR LF in the room, within room_size, and gives
// the counts to put_text. That does exactly what at_end, read_line and write_line would do
// with those lines. Otherwise take_text returns false, and with nothing taken nothing changes.
inline bool take_text(const TextLineFile& from, TextLineFile& to, TextTransfer& transfer) {
  if (pending_error != 0 || from.mode != FileMode::reading || to.mode != FileMode::writing) {
    return false;
  }
  transfer.text = &from.buffer[static_cast<std::size_t>(from.position)];
  transfer.size = from.text_end - from.position;
  transfer.room = &to.buffer[static_cast<std::size_t>(to.position)];
  transfer.room_size = to.request - 1 - to.position;  // a full buffer is a request
  return transfer.size > 0 && transfer.room_size > 0;
}

inline void put_text(TextLineFile& from, TextLineFile& to, TextCounts counts) {
  from.position += counts.taken;
  to.position += counts.written;
}

// Hands over the whole 128-byte blocks buffered for every file being written, leaving the
// pending error number as it was: what 128-byte requests would have written before a stop.
// The layer keeps track of the files being written from create_write to close, so such a
// file must live, like the program's own, until it is closed or the program ends.
void write_whole_blocks();

}  // namespace lineio

#endif  // LINEIO_TEXT_LINE_FILE_H_
