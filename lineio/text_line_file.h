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

#include <array>
#include <cstdint>

#include "lineio/bounded_line.h"
#include "lineio/host_file.h"

namespace lineio {

inline constexpr int kBlockBytes = 128;
// The request size for regular files: a whole number of blocks.
inline constexpr int kBulkBytes = 512 * kBlockBytes;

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
  std::array<std::uint8_t, kBulkBytes> buffer{};
};

void open_read(TextLineFile& file, const char* name);
void create_write(TextLineFile& file, const char* name);
// True at the end of the text (end of file or Ctrl-Z). May read ahead; consumes nothing.
bool at_end(TextLineFile& file);
// Reads one line, keeping at most the line's capacity of bytes and skipping the rest of it.
void read_line(TextLineFile& file, BoundedLine& line);
void write_line(TextLineFile& file, const BoundedLine& line);
void close(TextLineFile& file);

// Hands over the whole 128-byte blocks buffered for every file being written, leaving the
// pending error number as it was: what 128-byte requests would have written before a stop.
// The layer keeps track of the files being written from create_write to close, so such a
// file must live, like the program's own, until it is closed or the program ends.
void write_whole_blocks();

}  // namespace lineio

#endif  // LINEIO_TEXT_LINE_FILE_H_
