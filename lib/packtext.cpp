// The C library: whole texts, single lines and streams, all over the stream machine
// (lib/text_stream.h) with the codecs' text and line methods.

#include "lib/packtext.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/note_words.h"
#include "lib/stream_codecs.h"
#include "lib/text_stream.h"
#include "lineio/bounded_line.h"
#include "lineio/line_text.h"
#include "pack/pack_line.h"
#include "pack/pack_work.h"
#include "unpack/unpack_line.h"

namespace packtext::lib {
namespace {

using lineio::kSpareBytes;

// The stream's own buffers: text gathered and not yet converted, and output not yet given.
constexpr int kInBytes = 64 * 1024;
// Both sizes leave out the kSpareBytes that each array in Stream has behind them.
constexpr int kOutBytes = 64 * 1024;

}  // namespace

// All that one stream needs, in a single block of more than 128 KiB. The machine is given pointers
// into the arrays beside it, so a Stream must not be copied or moved once started.
struct Stream {
  packtext_direction direction;
  TextStream machine;
  std::array<std::uint8_t, kInBytes + kSpareBytes> in;
  std::array<std::uint8_t, kOutBytes + kSpareBytes> out;
  pack::PackWork work;
  std::array<std::uint8_t, kLfCopyBytes + kSpareBytes> lf_copy;
};

namespace {

// Called once for each stream, at its creation. Later texts go through reset_stream, which is not
// handed the buffers or the codec again.
void start(Stream& s, packtext_direction direction) {
  s.direction = direction;
  // The capacities passed are without the spare bytes, so the room behind each buffer is not
  // counted as space for text.
  start_stream(
      s.machine, direction == PACKTEXT_PACK ? kPackCodec : kUnpackCodec,
      {s.in.data(), kInBytes, s.out.data(), kOutBytes, &s.work, s.lf_copy.data(), kLfCopyBytes});
}

// Carries one call over to the machine's own types and back. Positions must already lie within
// their sizes: packtext_stream_run checks that, and turn_whole starts both at 0.
int run(Stream& s, packtext_out& out, packtext_in& in, int mode) {
  StreamOut to{static_cast<std::uint8_t*>(out.dst), out.size, out.pos};
  StreamIn from{static_cast<const std::uint8_t*>(in.src), in.size, in.pos};
  // Any other mode falls through to gather, so an unknown one has to be refused before this point.
  const StreamMode how = mode == PACKTEXT_END     ? StreamMode::end
                         : mode == PACKTEXT_FLUSH ? StreamMode::flush
                                                  : StreamMode::gather;
  const StreamStatus status = run_stream(s.machine, to, from, how);
  // Copied back whatever the status, so the caller can see what was taken and given even when the
  // run ends in an error.
  out.pos = to.pos;
  in.pos = from.pos;
  switch (status) {
    case StreamStatus::done:
      return PACKTEXT_OK;
    case StreamStatus::more_output:
      return PACKTEXT_MORE_OUTPUT;
    case StreamStatus::finished:
      break;
  }
  return PACKTEXT_ERROR_FINISHED;
}

// Copies the counters as they stand, so in the middle of a text they cover only what has been
// converted so far.
void fill_counts(const Stream& s, packtext_counts& counts) {
  const TextStream& m = s.machine;
  counts.lines = static_cast<std::uint64_t>(m.notes.lines);
  counts.cut_lines = static_cast<std::uint64_t>(m.notes.cut.count);
  counts.first_cut_line = static_cast<std::uint64_t>(m.notes.cut.first);
  counts.ended_by_ctrl_z = m.end.control_z ? 1 : 0;
  // The two directions judge exactness differently: packing asks packs_exactly, while unpacking
  // counts as exact when no line was cut.
  if (s.direction == PACKTEXT_PACK) {
    counts.exact = lib::packs_exactly(m) ? 1 : 0;
  } else {
    counts.exact = m.notes.cut.count == 0 ? 1 : 0;
  }
}

// Converts a whole text in one run on a stream that may have been used before.
int turn_whole(Stream& s, const void* src, std::size_t src_size, void* dst,
               std::size_t dst_capacity, std::size_t* dst_size) {
  if ((src == nullptr && src_size > 0) || (dst == nullptr && dst_capacity > 0) ||
      dst_size == nullptr) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  // Comes after the argument check, so a refused call leaves the stream and its counts as they
  // were.
  reset_stream(s.machine);
  packtext_in in{src, src_size, 0};
  packtext_out out{dst, dst_capacity, 0};
  int status = run(s, out, in, PACKTEXT_END);
  // A stream would go on with fresh space, but here dst is all there is, so output left over means
  // that it was too small. The size stored next is then the number of bytes that did fit.
  if (status == PACKTEXT_MORE_OUTPUT) status = PACKTEXT_ERROR_DST_TOO_SMALL;
  *dst_size = out.pos;
  return status;
}

// Makes a stream for one text and frees it again. Checking the arguments here as well as in
// turn_whole spares a wrong call the large allocation.
int whole(int direction, const void* text, std::size_t text_size, void* dst,
          std::size_t dst_capacity, std::size_t* dst_size, packtext_counts* counts) {
  if ((text == nullptr && text_size > 0) || (dst == nullptr && dst_capacity > 0) ||
      dst_size == nullptr) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  packtext_stream* stream = packtext_stream_create(direction);
  // A null stream could also mean a wrong direction, but both callers pass a constant, which
  // leaves only lack of memory.
  if (stream == nullptr) return PACKTEXT_ERROR_MEMORY;
  const int status = packtext_stream_turn(stream, text, text_size, dst, dst_capacity, dst_size);
  // Must come before the stream is freed. It also runs after a failed turn, so counts are filled
  // even when dst was too small.
  if (counts != nullptr) packtext_stream_counts(stream, counts);
  packtext_stream_free(stream);
  return status;
}

// One kind of note: lines of it and the first, or for a Ctrl-Z, its line and the bytes after.
bool note(const Stream& s, int kind, std::uint64_t& count, std::uint64_t& first_line) {
  const TextStream& m = s.machine;
  const bool packs = s.direction == PACKTEXT_PACK;
  // A kind that only packing has gives 0 and 0 when unpacking, not an error; false is kept for
  // unknown kinds.
  const auto lines_of = [&](const lineio::LineCount& counted, bool applies) {
    count = applies ? static_cast<std::uint64_t>(counted.count) : 0;
    first_line = applies ? static_cast<std::uint64_t>(counted.first) : 0;
  };
  switch (kind) {
    case PACKTEXT_NOTE_CUT:
      lines_of(m.notes.cut, true);
      return true;
    case PACKTEXT_NOTE_COMES_BACK_CUT:
      lines_of(m.notes.restored_cut, packs);
      return true;
    case PACKTEXT_NOTE_LINE_END_CHANGED:
      lines_of(m.notes.lone_cr, packs);
      return true;
    case PACKTEXT_NOTE_LF_IN_LINE:
      lines_of(m.notes.lf_in_line, packs);
      return true;
    case PACKTEXT_NOTE_UNENDED_LAST_LINE:
      count = m.end.last_line_unended ? 1 : 0;
      first_line = m.end.last_line_unended ? static_cast<std::uint64_t>(m.notes.lines) : 0;
      return true;
    case PACKTEXT_NOTE_CTRL_Z:
      // A count of 0 stands both for no Ctrl-Z and for one with nothing after it, so the caller
      // has to look at first_line to tell them apart. UINT64_MAX stands for an unknown number of
      // bytes, which the machine holds as a negative one.
      count = !m.end.control_z            ? 0
              : m.end.after_control_z < 0 ? UINT64_MAX
                                          : static_cast<std::uint64_t>(m.end.after_control_z);
      first_line = m.end.control_z ? static_cast<std::uint64_t>(m.end.control_z_line) : 0;
      return true;
    case PACKTEXT_NOTE_UTF16_MARK:
      // A byte-order mark can only stand at the start of the text, so the count and the line are
      // both 1.
      count = first_line = packs && m.end.utf16_mark ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// Converts a single line in a BoundedLine and returns the length of the result, or an error
// status. Lengths are kept in one byte, so capacity must not pass 255.
int one_line(bool (*method)(lineio::BoundedLine&), int capacity, const void* bytes,
             std::size_t length, void* dst, std::size_t dst_capacity, int* cut) {
  if ((bytes == nullptr && length > 0) || (dst == nullptr && dst_capacity > 0)) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  lineio::BoundedLine line{.capacity = static_cast<std::uint8_t>(capacity)};
  // Noted before the length is clamped: 300 bytes given to the packer become a line of 255, and
  // the method cannot know that 45 were dropped.
  const bool cut_at_reading = length > static_cast<std::size_t>(capacity);
  line.length = static_cast<std::uint8_t>(std::min(length, static_cast<std::size_t>(capacity)));
  // An empty line may come with a null pointer, which memcpy must not be given even for 0 bytes.
  if (line.length > 0) std::memcpy(line.bytes.data(), bytes, line.length);
  // The method has to stand on the left of the ||: the other way round, a line already cut at
  // reading would skip the call and come out unconverted.
  const bool cut_here = method(line) || cut_at_reading;
  if (cut != nullptr) *cut = cut_here ? 1 : 0;
  // cut is already set by now, and dst is left untouched when the result does not fit; no partial
  // line is given.
  if (line.length > dst_capacity) return PACKTEXT_ERROR_DST_TOO_SMALL;
  if (line.length > 0) std::memcpy(dst, line.bytes.data(), line.length);
  return line.length;
}

}  // namespace
}  // namespace packtext::lib

// The type that C callers hold only by pointer, declared outside the namespaces so that its name
// is the plain C one.
struct packtext_stream {
  packtext::lib::Stream s;
};

using packtext::lib::Stream;

extern "C" {

size_t packtext_pack_bound(size_t text_size) {
  // A byte of text gives at most two (a code byte doubled, or a CR alone as CR LF), and a last
  // line without an end gets CR LF.
  if (text_size > (SIZE_MAX - 2) / 2) return 0;
  // The smallest bound is 2, for an empty text, so a result of 0 can only mean that the size is
  // too large. Ten bytes give 22.
  return 2 * text_size + 2;
}

size_t packtext_unpack_bound(size_t packed_size) {
  // A line of 2n packed bytes restores to at most 8n, within 160: at worst 162 bytes with its
  // CR LF from 40 of a last line.
  if (packed_size > (SIZE_MAX - 2) / 4) return 0;
  // 40 packed bytes give 162, which is the full line of 160 and its CR LF. As with packing, 0 only
  // ever means a size too large.
  return 4 * packed_size + 2;
}

int packtext_pack(const void* text, size_t text_size, void* dst, size_t dst_capacity,
                  size_t* dst_size, packtext_counts* counts) {
  return packtext::lib::whole(PACKTEXT_PACK, text, text_size, dst, dst_capacity, dst_size, counts);
}

int packtext_unpack(const void* packed, size_t packed_size, void* dst, size_t dst_capacity,
                    size_t* dst_size, packtext_counts* counts) {
  return packtext::lib::whole(PACKTEXT_UNPACK, packed, packed_size, dst, dst_capacity, dst_size,
                              counts);
}

int packtext_pack_line(const void* line, size_t length, void* dst, size_t dst_capacity, int* cut) {
  return packtext::lib::one_line(packtext::pack::pack_line, packtext::pack::kLineCapacity, line,
                                 length, dst, dst_capacity, cut);
}

int packtext_unpack_line(const void* line, size_t length, void* dst, size_t dst_capacity,
                         int* cut) {
  return packtext::lib::one_line(packtext::unpack::unpack_line, packtext::unpack::kLineCapacity,
                                 line, length, dst, dst_capacity, cut);
}

// Returns null both for an unknown direction and for lack of memory.
packtext_stream* packtext_stream_create(int direction) {
  if (direction != PACKTEXT_PACK && direction != PACKTEXT_UNPACK) return nullptr;
  // The block comes zeroed and no constructor is run on it, nor a destructor when it is freed, so
  // the members of Stream must stay of types that need neither.
  void* memory = std::calloc(1, sizeof(packtext_stream));
  if (memory == nullptr) return nullptr;
  auto* stream = static_cast<packtext_stream*>(memory);
  packtext::lib::start(stream->s, static_cast<packtext_direction>(direction));
  return stream;
}

// A null stream is allowed, since free ignores it.
void packtext_stream_free(packtext_stream* stream) {
  std::free(stream);
}

void packtext_stream_reset(packtext_stream* stream) {
  if (stream != nullptr) packtext::lib::reset_stream(stream->s.machine);
}

int packtext_stream_run(packtext_stream* stream, packtext_out* out, packtext_in* in, int mode) {
  // A null buffer is accepted only with size 0, so a last call without further input can pass an
  // empty in, but not a null one. The position checks keep size minus pos from wrapping round.
  if (stream == nullptr || out == nullptr || in == nullptr || out->pos > out->size ||
      in->pos > in->size || (in->src == nullptr && in->size > 0) ||
      (out->dst == nullptr && out->size > 0) ||
      (mode != PACKTEXT_CONTINUE && mode != PACKTEXT_END && mode != PACKTEXT_FLUSH)) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  return packtext::lib::run(stream->s, *out, *in, mode);
}

int packtext_stream_counts(const packtext_stream* stream, packtext_counts* counts) {
  if (stream == nullptr || counts == nullptr) return PACKTEXT_ERROR_ARGUMENT;
  packtext::lib::fill_counts(stream->s, *counts);
  return PACKTEXT_OK;
}

int packtext_stream_set(packtext_stream* stream, int parameter, int value) {
  using packtext::lib::LineEnds;
  if (stream == nullptr || parameter != PACKTEXT_LINE_ENDS ||
      (value != PACKTEXT_CRLF && value != PACKTEXT_LF)) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  // The value is the setting's number: clang 14 with -fstack-clash-protection lets the stack
  // adjustment before the call clobber the flags of a comparison made for it (value ==
  // PACKTEXT_LF), and set CR LF line ends whatever was asked.
  static_assert(static_cast<int>(LineEnds::crlf) == PACKTEXT_CRLF &&
                static_cast<int>(LineEnds::lf) == PACKTEXT_LF);
  // set_line_ends can refuse the change, and the caller then gets the same status as for a wrong
  // parameter or value.
  return packtext::lib::set_line_ends(stream->s.machine, static_cast<LineEnds>(value))
             ? PACKTEXT_OK
             : PACKTEXT_ERROR_ARGUMENT;
}

int packtext_stream_note(const packtext_stream* stream, int kind, uint64_t* count,
                         uint64_t* first_line) {
  // Filled as locals first, so that the caller's variables stay unchanged on an error and either
  // pointer may be null.
  std::uint64_t n = 0;
  std::uint64_t first = 0;
  if (stream == nullptr || !packtext::lib::note(stream->s, kind, n, first)) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  if (count != nullptr) *count = n;
  if (first_line != nullptr) *first_line = first;
  return PACKTEXT_OK;
}

int packtext_stream_note_text(const packtext_stream* stream, int kind, const char* name, char* text,
                              size_t size) {
  using packtext::lib::NoteKind;
  // The range is checked before the cast to NoteKind, so a wrong number is reported as an error
  // and not as a note with nothing to say.
  if (stream == nullptr || kind < 1 || kind > packtext::lib::kNoteKinds ||
      (text == nullptr && size > 0)) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  // Stands in for text when there is no room, as text may then be null; with a size of 0 nothing
  // is written to it.
  char none[1];
  // note_words takes an int: without the limit, a size of 4294967296 would become 0 where int has
  // 32 bits.
  const int room = static_cast<int>(std::min<size_t>(size, INT_MAX));
  // The result is the length of the whole sentence even if it was shortened to fit, so a caller
  // can ask with size 0 first and then provide that many bytes plus one for the NUL.
  return packtext::lib::note_words(stream->s.machine, static_cast<NoteKind>(kind),
                                   name != nullptr ? name : "the text", room > 0 ? text : none,
                                   room > 0 ? room : 0);
}

int packtext_stream_turn(packtext_stream* stream, const void* src, size_t src_size, void* dst,
                         size_t dst_capacity, size_t* dst_size) {
  // Only the stream is checked here, because it is passed on as a reference; turn_whole checks the
  // rest.
  if (stream == nullptr) return PACKTEXT_ERROR_ARGUMENT;
  return packtext::lib::turn_whole(stream->s, src, src_size, dst, dst_capacity, dst_size);
}

// The size of the stream's gathering buffer, not a limit: a run may be given smaller or larger
// pieces.
size_t packtext_stream_in_size(void) {
  return packtext::lib::kInBytes;
}

size_t packtext_stream_out_size(void) {
  return packtext::lib::kOutBytes;
}

// The texts are literals, so the caller must not free them. The line functions return a length on
// success, which is not a status to look up here.
const char* packtext_status_text(int status) {
  switch (status) {
    case PACKTEXT_OK:
      return "done";
    case PACKTEXT_MORE_OUTPUT:
      return "more output to give: call again with space in out";
    case PACKTEXT_ERROR_DST_TOO_SMALL:
      return "the output does not fit in the buffer given";
    case PACKTEXT_ERROR_ARGUMENT:
      return "an argument is out of place";
    case PACKTEXT_ERROR_FINISHED:
      return "input after the end of the text";
    case PACKTEXT_ERROR_MEMORY:
      return "no memory for a stream";
    default:
      return "unknown status";
  }
}

}  // extern "C"
