// The stream machine: reads a text in pieces of any size as a DOS text file is read, converts
// its lines with a codec, and gives the results in pieces of any size. It is the one reader of
// the text rules: a line ends with CR LF or with a CR alone, an LF alone is data, the first
// Ctrl-Z (byte 26) ends the text, a line keeps the codec's capacity of bytes and loses the
// rest, and every line is written with CR LF. The library's streams and whole-text forms run
// on it, and so do the programs, which feed it from their files.
//
// The machine knows a codec only by its StreamCodec: a line method, and where the build has
// one, a text method for many whole lines at once. Lines that lie whole in a piece go through
// the text method straight from the caller's buffers; the others are read byte by byte into a
// bounded line. Its buffers are its owner's: the library gives it 64 KiB for each direction,
// a program none for input (its file buffer is the piece) and one line's worth for output.

#ifndef LIB_TEXT_STREAM_H_
#define LIB_TEXT_STREAM_H_

#include <cstddef>
#include <cstdint>

#include "lineio/bounded_line.h"
#include "lineio/line_notes.h"
#include "lineio/line_text.h"

namespace packtext::lib {

// A codec as the machine drives it.
struct StreamCodec {
  int capacity;  // of its lines
  // The text method: the whole lines at the start of size bytes of text, converted into dst
  // with their CR LF (readable and writable lineio::kSpareBytes past their sizes), as the
  // codecs' pack_text and unpack_text do; nullptr where the build has none.
  lineio::TextCounts (*text)(const std::uint8_t* text, int size, std::uint8_t* dst, int dst_size,
                             void* work);
  // The line method: converts the line in place and counts it in notes, with whether bytes were
  // cut at reading and whether a CR alone ended it.
  void (*line)(lineio::LineNotes& notes, lineio::BoundedLine& line, bool cut_at_reading,
               bool lone_cr);
  // Whether it packs: its text is a text of lines of either line ends, whose line ends are
  // noted where they will not come back (the unpacker's text is packed, with CR LF always).
  bool packs;
};

// The line ends of the text side: CR LF, the programs' rules, where an LF alone is data; or
// LF, where an LF ends a line too when packing (so do CR LF and a CR alone), and every line
// is written with LF when unpacking. The packed side is the same either way.
enum class LineEnds : std::uint8_t { crlf, lf };

// What the machine found of its text besides the lines' notes.
struct TextEnd {
  bool last_line_unended = false;  // the last line ended with no CR
  bool last_line_has_lf = false;
  bool control_z = false;            // a Ctrl-Z ended the text
  std::int64_t control_z_line = 0;   // the line it stands in
  std::int64_t after_control_z = 0;  // the bytes given after it; -1 where they were not counted
  bool utf16_mark = false;           // the text starts with FF FE or FE FF
};

// Where the reading of a line stands between pieces.
enum class Reading : std::uint8_t {
  between_lines,
  taking,    // storing the line's bytes
  skipping,  // the capacity is full: skipping to the line end
  after_cr,  // the CR is read: an LF may follow
  given      // the line ended by a CR is given, at a flush: an LF may still follow
};

// How a line ended; given: by a CR, the line given at a flush before the next byte came.
enum class LineEnd : std::uint8_t { cr_lf, cr, lf, none, given };

// The owner's buffers, each usable lineio::kSpareBytes past its size: input gathered until it
// holds whole lines (none for a caller whose pieces are large and keep the margin), and
// output held until the caller has space for it, at least a longest line and its CR LF. work
// is the codec's working storage, for its text method. lf_copy, where the owner gives one, is
// where the packer's text method reads lines with LF line ends from, copied: the packer reads
// them by the line method alone without it.
struct StreamBuffers {
  std::uint8_t* in;
  int in_size;
  std::uint8_t* out;
  int out_size;
  void* work;
  std::uint8_t* lf_copy = nullptr;
  int lf_copy_size = 0;
};

// Enough for the LF copy to take many lines at a time.
inline constexpr int kLfCopyBytes = 32 * 1024;

// The least output buffer a stream of that capacity works with.
constexpr int least_out_size(int capacity) {
  return capacity + 2;
}

// Every member has its value from the start, so that a program's stream needs no constructor at
// run time.
struct TextStream {
  const StreamCodec* codec = nullptr;
  StreamBuffers buffers{};
  LineEnds line_ends = LineEnds::crlf;
  bool running = false;  // it has run since it was started or reset
  Reading reading = Reading::between_lines;
  bool line_cut = false;              // bytes of the line being read were skipped
  bool finished = false;              // the end was given and all of it converted
  LineEnd last_end = LineEnd::cr_lf;  // of the last line
  std::int64_t given_line = 0;        // the number of the line given at a flush, whose end is open
  bool given_has_lf = false;
  int first_bytes = 0;  // of the text seen so far, up to 2, for the UTF-16 mark
  std::uint8_t first[2]{};
  std::int64_t taken = 0;     // bytes taken from the caller
  std::int64_t clear_to = 0;  // where the caller's bytes hold no Ctrl-Z up to, counted as taken is
  std::int64_t stop_clear_to = 0;  // and no byte where the text method must stop
  lineio::LineNotes notes;
  TextEnd end;
  lineio::BoundedLine line;
  int in_start = 0;
  int in_end = 0;
  int text_end = 0;  // the first Ctrl-Z gathered, or in_end
  int out_start = 0;
  int out_end = 0;
};

// The caller's input, taken from bytes + pos up to size, and output, given to bytes + pos up
// to size: a run moves both positions on.
struct StreamIn {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t pos;
};
struct StreamOut {
  std::uint8_t* bytes;
  std::size_t size;
  std::size_t pos;
};

// gather: more input follows, and the stream may gather it before it converts it (never
// without an input buffer). flush: convert and give every whole line taken so far. end: the
// text ends with this input (a last line without a line end is a line).
enum class StreamMode : std::uint8_t { gather, flush, end };

enum class StreamStatus : std::uint8_t {
  done,         // it holds no output
  more_output,  // it holds output that out had no space for
  finished      // input given after the end
};

void start_stream(TextStream& stream, const StreamCodec& codec, const StreamBuffers& buffers);
// Ready for a new text with the same codec, buffers and line ends.
void reset_stream(TextStream& stream);
// Sets the line ends of a stream that has not run since it was started or reset; false once
// it has.
bool set_line_ends(TextStream& stream, LineEnds line_ends);

// Takes what it can of in and gives what it can to out. With margins, in is readable and out
// writable lineio::kSpareBytes past their sizes, so that the text method works on all of them.
// The bytes given are the same however the input is cut and however much space out has.
StreamStatus run_stream(TextStream& stream, StreamOut& out, StreamIn& in, StreamMode mode,
                        bool margins = false);

// Whether the text has ended at a Ctrl-Z, so that no more input is read.
inline bool text_ended(const TextStream& stream) {
  return stream.end.control_z;
}

// Whether the text a packing stream has read comes back byte for byte when unpacked with the
// same line ends: nothing cut, no line that unpacking cuts or whose end changes, a last line
// that ended, no Ctrl-Z. The counts' exact, and what the programs' notices are said for.
inline bool packs_exactly(const TextStream& stream) {
  const lineio::LineNotes& notes = stream.notes;
  return notes.cut.count == 0 && notes.restored_cut.count == 0 && notes.lone_cr.count == 0 &&
         !stream.end.last_line_unended && !stream.end.control_z;
}

// Counts bytes that followed the Ctrl-Z, read by the owner after the run; a negative count
// says that they could not all be counted.
void count_after_control_z(TextStream& stream, std::int64_t bytes);

}  // namespace packtext::lib

#endif  // LIB_TEXT_STREAM_H_
