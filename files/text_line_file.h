// Text line files: files read or written line by line in the DOS text convention.
//
// A line ends with CR LF; an LF right after a CR belongs to the line end, a lone LF is data,
// and the first Ctrl-Z (byte 26) ends the text. Lines pass through a buffer of 128-byte
// blocks: reads ask the host for up to 128 bytes at a time, and writes reach the file in
// 128-byte blocks, the last shorter block at close. A failed operation sets the pending error
// number, which the program frame turns into the failure stop; while it is set, at_end,
// read_line and write_line do nothing.
//
// Regular files and pipes are read and written in requests of many blocks at once, and the
// files hold what 128-byte requests would have left in them: a read returns what is there,
// and the whole blocks buffered for a file being written are handed over before the program
// stops and before it reads from a pipe or a terminal, where it may wait. (Ctrl-C at any other
// moment may find up to 256 KiB fewer of them written.) A write that fails in bulk is found
// by the operation that hands the bulk over (a later write_line, the close, or a read from a
// pipe), with the number that 128-byte requests would have met. Terminals and other devices
// see requests of 128 bytes, as the text convention expects.

#ifndef FILES_TEXT_LINE_FILE_H_
#define FILES_TEXT_LINE_FILE_H_

#include <array>
#include <cstdint>

#include "files/host_file.h"
#include "lineio/bounded_line.h"
#include "lineio/line_text.h"

namespace packtext::files {

inline constexpr int kBlockBytes = 128;
#if defined(PACKTEXT_HOST_DOS)
// On DOS every request is one block: the memory is small, and a disk sees the same requests.
inline constexpr int kBulkBytes = kBlockBytes;
#else
// The request size for regular files and pipes: a whole number of blocks. At 256 KiB both
// programs ran about 5% faster than at 64 KiB in paired runs on a 25 MB text, all of it from
// the fewer writes to the output file; 512 KiB and 1 MiB gained nothing more (the README's
// benchmark shows the programs' times).
inline constexpr int kBulkBytes = 2048 * kBlockBytes;
#endif

inline constexpr int kErrorNotOpen = 103;
inline constexpr int kErrorNotOpenForReading = 104;
inline constexpr int kErrorNotOpenForWriting = 105;

// 0 while nothing has failed; otherwise the number of the failure.
extern int pending_error;

// What failed, beside its number, for the words that explain it; fill_handle is the opening of
// the null device in place of a closed standard handle, before any file.
enum class FileOperation : std::uint8_t {
  none,
  open_read,
  create_write,
  read,
  write,
  close,
  fill_handle
};
struct FileFailure {
  FileOperation operation = FileOperation::none;
  const char* name = nullptr;  // of the file
  Refusal refusal = Refusal::none;
};
extern FileFailure pending_failure;

enum class FileMode : std::uint8_t { closed, reading, writing };

// How the last line that read_line read ended: with CR LF, with a CR alone, or with no CR
// (at the end of the file or at a Ctrl-Z). Lines taken through take_text end in a CR.
enum class LineEnd : std::uint8_t { cr_lf, cr, none };

// Every member starts at zero, so that a program's files, with their buffers, take no room in
// its image.
struct TextLineFile {
  HostFile host;
  const char* name = nullptr;  // once opened
  FileMode mode = FileMode::closed;
  LineEnd last_end = LineEnd::cr_lf;
  int request = 0;   // bytes per host request, once open
  int position = 0;  // reading: next byte to hand out; writing: next free byte
  int end = 0;       // reading: number of valid bytes
  int text_end = 0;  // reading: the first Ctrl-Z in the buffer, or end
  std::array<std::uint8_t, kBulkBytes + lineio::kSpareBytes> buffer{};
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
bool read_line(TextLineFile& file, lineio::BoundedLine& line);
void write_line(TextLineFile& file, const lineio::BoundedLine& line);
void close(TextLineFile& file);

// Once at_end is true: whether a Ctrl-Z ended the text before the end of the file.
bool ended_by_control_z(const TextLineFile& file);
// Then the number of bytes after that Ctrl-Z, read to the end of a regular file or pipe;
// -1 for another device, which may wait for more, and when a read fails. Sets no pending
// error: the text is read by then, and what lies past it is only told.
std::int64_t count_bytes_after_control_z(TextLineFile& file);

// The fast way for a program that reads lines, turns each into another and writes it. The file
// being read hands out the text it has buffered and is told how much of it was taken; the
// file being written hands out the room left in its buffer before its next request and is
// told how much was written there. The program takes whole lines from the start of the text,
// as lineio::split_line finds them with its line capacity, and writes each turned line and a CR LF
// in the room: exactly what at_end, read_line and write_line would do with those lines.

// Text read and not yet taken; readable lineio::kSpareBytes past its size.
struct BufferedText {
  const std::uint8_t* bytes;
  int size;
};

// Room for lines to write; writable lineio::kSpareBytes past its size.
struct BufferRoom {
  std::uint8_t* bytes;
  int size;
};

// Both false, handing out nothing, when something has failed, when the file is not open the
// right way, and when there is nothing to hand out.
bool take_text(const TextLineFile& file, BufferedText& text);
bool take_room(TextLineFile& file, BufferRoom& room);
// Whole lines of the text handed out, and as many bytes as were written in the room.
void text_taken(TextLineFile& file, int count);
void room_written(TextLineFile& file, int count);

// Hands over the whole 128-byte blocks buffered for every file being written, leaving the
// pending error number as it was: what 128-byte requests would have written before a stop.
// The layer keeps track of up to kMaxWriters files being written, from create_write to close
// (one more fails with 4, too many open files), so such a file must live, like the program's
// own, until it is closed or the program ends.
inline constexpr int kMaxWriters = 4;
void write_whole_blocks();

}  // namespace packtext::files

#endif  // FILES_TEXT_LINE_FILE_H_
