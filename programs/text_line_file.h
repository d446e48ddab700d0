// Text line files: the programs' files, read and written through a buffer of 128-byte blocks,
// the unit of the DOS text convention. The stream machine (lib/text_stream.h) reads the lines
// of the text in the buffer of the file being read and writes its results in the buffer of the
// file being written; this layer moves the buffers to and from the host. A failed operation
// sets the pending error number, which the program frame turns into the failure stop.
//
// Regular files and pipes are read and written in requests of many blocks at once, and the
// files hold what 128-byte requests would have left in them: a read returns what is there,
// and the whole blocks buffered for a file being written are handed over before the program
// stops and before it reads from a pipe or a terminal, where it may wait. (Ctrl-C at any other
// moment may find up to 256 KiB fewer of them written.) A write that fails in bulk is found
// by the operation that hands the bulk over (a later request, the close, or a read from a
// pipe), with the number that 128-byte requests would have met. Terminals and other devices
// see requests of 128 bytes, as the text convention expects.

#ifndef PROGRAMS_TEXT_LINE_FILE_H_
#define PROGRAMS_TEXT_LINE_FILE_H_

#include <array>
#include <cstdint>

#include "lineio/line_text.h"
#include "programs/host_file.h"

namespace packtext::programs {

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

// Every member starts at zero, so that a program's files, with their buffers, take no space in
// its image. The buffer keeps lineio::kSpareBytes past its requests, the margin the codecs may
// read and write past a text.
struct TextLineFile {
  HostFile host;
  const char* name = nullptr;  // once opened
  FileMode mode = FileMode::closed;
  int request = 0;   // bytes per host request, once open
  int position = 0;  // reading: the next byte not taken; writing: the next free byte
  int end = 0;       // reading: the number of bytes read into the buffer
  std::array<std::uint8_t, kBulkBytes + lineio::kSpareBytes> buffer{};
};

void open_read(TextLineFile& file, const char* name);
void create_write(TextLineFile& file, const char* name);
// The same for the output of a program that reads input: refused with 5 when it is the input
// itself by another name, and when new, made no more open than a regular input.
void create_write(TextLineFile& file, const char* name, const TextLineFile& input);
void close(TextLineFile& file);

// Reading: the bytes from position to end are read and not yet taken. Loads the buffer anew
// with one request; false at the end of the file and after a failed read, which both leave it
// empty. Does nothing, and answers false, while an error is pending.
bool refill(TextLineFile& file);
// Writing: the bytes from position to request are the space before the next request. Hands
// over the buffer once that space is used up, or what it holds at the close.
void hand_over_request(TextLineFile& file);

// Reads a file to its end once the text in it has ended, and counts the bytes; -1 for a device
// other than a pipe, which may wait for more, and when a read fails. Sets no pending error:
// what lies past the text is only counted.
std::int64_t count_rest(TextLineFile& file);

// Hands over the whole 128-byte blocks buffered for every file being written, leaving the
// pending error number as it was: what 128-byte requests would have written before a stop.
// The layer keeps track of up to kMaxWriters files being written, from create_write to close
// (one more fails with 4, too many open files), so such a file must live, like the program's
// own, until it is closed or the program ends.
inline constexpr int kMaxWriters = 4;
void write_whole_blocks();

}  // namespace packtext::programs

#endif  // PROGRAMS_TEXT_LINE_FILE_H_
