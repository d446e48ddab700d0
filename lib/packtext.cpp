// The C library: whole texts, single lines and streams, all over one stream machine that reads
// a text as the programs' text line files do and turns its lines with the codecs' text and line
// methods. Whole lines lying in the text are turned many at a time by the text method, straight
// from the caller's buffers where they keep the over-read margin and in the stream's own
// otherwise; a line that the text method does not take (one longer than the capacity, the last
// one, one before a Ctrl-Z) is read byte by byte into a bounded line, as read_line reads it.

#include "lib/packtext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lineio/bounded_line.h"
#include "lineio/line_notes.h"
#include "lineio/line_text.h"
#include "pack/pack_line.h"
#include "pack/pack_work.h"
#include "pack/restore_check.h"
#include "unpack/unpack_line.h"

namespace packtext::lib {
namespace {

using lineio::kSpareBytes;

// The stream's own buffers: text taken and not yet turned, and output not yet given.
constexpr int kInBytes = 64 * 1024;
constexpr int kOutBytes = 64 * 1024;
// The most a direct run hands the text method at once, within what an int counts.
constexpr std::size_t kDirectBytes = 1 << 20;

// Where the reading of a line stands between runs.
enum class Reading : std::uint8_t {
  between_lines,
  taking,    // storing the line's bytes
  skipping,  // the capacity is full: skipping to the line end
  after_cr,  // the CR is read: an LF may follow
  given      // the line ended by a CR is given, at a flush: an LF may still follow
};

// How a line ended; given: by a CR, the line given at a flush before the next byte came.
enum class End : std::uint8_t { cr_lf, cr, none, given };

}  // namespace

struct Stream {
  packtext_direction direction;
  int capacity;
  Reading reading;
  bool line_cut;            // bytes of the line being read were skipped
  bool text_ended;          // a Ctrl-Z ended the text
  bool finished;            // END was given and all of it turned
  End last_end;             // of the last line
  std::int64_t given_line;  // the number of the line given at a flush, whose end is open
  bool given_has_lf;
  lineio::LineNotes notes;
  lineio::BoundedLine line;
  int in_start;
  int in_end;
  int text_end;  // the first Ctrl-Z taken, or in_end
  int out_start;
  int out_end;
  std::array<std::uint8_t, kInBytes + kSpareBytes> in;
  std::array<std::uint8_t, kOutBytes + kSpareBytes> out;
  pack::PackWork work;
};

namespace {

lineio::TextCounts turn_text(Stream& s, const std::uint8_t* text, int size, std::uint8_t* room,
                             int room_size) {
  if (s.direction == PACKTEXT_PACK) return pack::pack_text(text, size, room, room_size, s.work);
  return unpack::unpack_text(text, size, room, room_size);
}

void start(Stream& s, packtext_direction direction) {
  s.direction = direction;
  s.capacity = direction == PACKTEXT_PACK ? pack::kLineCapacity : unpack::kLineCapacity;
  s.reading = Reading::between_lines;
  s.line_cut = false;
  s.text_ended = false;
  s.finished = false;
  s.last_end = End::cr_lf;
  s.given_line = 0;
  s.given_has_lf = false;
  s.notes = {};
  s.line = {.capacity = static_cast<std::uint8_t>(s.capacity)};
  s.in_start = s.in_end = s.text_end = 0;
  s.out_start = s.out_end = 0;
}

void after_text(Stream& s, const lineio::TextCounts& counts) {
  lineio::add_notes(s.notes, counts.notes);
  if (counts.taken > 0) s.last_end = End::cr_lf;
}

// Turns the line read and puts it, with CR LF, in the output, which has room for it.
void finish_line(Stream& s, End end) {
  lineio::BoundedLine& line = s.line;
  const int source_length = line.length;
  if (s.direction == PACKTEXT_PACK) {
    const bool cut = pack::pack_line(line) || s.line_cut;
    pack::count_packed_line(s.notes, cut, source_length, line, end == End::cr);
  } else {
    const bool cut = unpack::unpack_line(line) || s.line_cut;
    lineio::count_line(s.notes, cut, line.bytes.data(), line.length);
  }
  s.last_end = end;
  if (end == End::given) {
    s.given_line = s.notes.lines;
    s.given_has_lf = std::memchr(line.bytes.data(), '\n', line.length) != nullptr;
  }
  std::uint8_t* to = &s.out[static_cast<std::size_t>(s.out_end)];
  std::memcpy(to, line.bytes.data(), line.length);
  to[line.length] = lineio::kCarriageReturn;
  to[line.length + 1] = lineio::kLineFeed;
  s.out_end += line.length + 2;
  line.length = 0;
  s.line_cut = false;
  s.reading = end == End::given ? Reading::given : Reading::between_lines;
}

bool at_control_z(const Stream& s) {
  return s.in_start == s.text_end && s.text_end < s.in_end;
}

// Whether the text ends before the next byte: at a Ctrl-Z, or with the last input.
bool text_ends_here(const Stream& s, bool last_input) {
  return at_control_z(s) || (last_input && s.in_start == s.in_end);
}

// The bytes before the next CR among the next limit bytes of the text, all of them if no CR
// is there; cr tells which.
int run_to_cr(const Stream& s, int limit, bool& cr) {
  const std::uint8_t* from = s.in.data() + s.in_start;
  const void* found = std::memchr(from, lineio::kCarriageReturn, static_cast<std::size_t>(limit));
  cr = found != nullptr;
  return cr ? static_cast<int>(static_cast<const std::uint8_t*>(found) - from) : limit;
}

// One step of reading a line byte by byte; false when it needs more text than is taken. With
// flush, a line whose CR is the last byte taken is given at once.
bool read_step(Stream& s, bool last_input, bool flush) {
  const std::uint8_t* bytes = s.in.data();
  lineio::BoundedLine& line = s.line;
  switch (s.reading) {
    case Reading::between_lines:
      line.length = 0;
      s.reading = Reading::taking;
      return true;
    case Reading::taking:
    case Reading::skipping: {
      // Bytes up to the CR are stored while the capacity has room, and skipped once it is full.
      const bool taking = s.reading == Reading::taking;
      const int rest = s.text_end - s.in_start;
      bool cr = false;
      const int n = run_to_cr(s, taking ? std::min(rest, s.capacity - line.length) : rest, cr);
      if (taking) {
        std::memcpy(&line.bytes[line.length], bytes + s.in_start, static_cast<std::size_t>(n));
        line.length = static_cast<std::uint8_t>(line.length + n);
      } else {
        s.line_cut = s.line_cut || n > 0;
      }
      s.in_start += n;
      if (cr) {
        ++s.in_start;
        s.reading = Reading::after_cr;
      } else if (taking && line.length == s.capacity) {
        s.reading = Reading::skipping;  // the byte after the capacity is not looked at yet
      } else if (text_ends_here(s, last_input)) {
        finish_line(s, End::none);
      } else {
        return false;
      }
      return true;
    }
    case Reading::after_cr:
      if (s.in_start < s.text_end) {
        const bool lf = bytes[s.in_start] == lineio::kLineFeed;
        s.in_start += lf;
        finish_line(s, lf ? End::cr_lf : End::cr);
      } else if (text_ends_here(s, last_input)) {
        finish_line(s, End::cr);
      } else if (flush) {
        finish_line(s, End::given);
      } else {
        return false;
      }
      return true;
    case Reading::given: {
      // The line is out, written with CR LF either way; only its end is still to tell.
      bool lf = false;
      if (s.in_start < s.text_end) {
        lf = bytes[s.in_start] == lineio::kLineFeed;
        s.in_start += lf;
      } else if (!text_ends_here(s, last_input)) {
        return false;
      }
      s.last_end = lf ? End::cr_lf : End::cr;
      if (!lf && s.direction == PACKTEXT_PACK) {
        lineio::note_line_with(s.notes.lone_cr, s.given_line, s.given_has_lf);
      }
      s.reading = Reading::between_lines;
      return true;
    }
  }
  return false;
}

// Turns what the stream has taken, as far as the output buffer has room; with last_input, the
// text ends with what is taken. Returns whether anything moved.
bool turn(Stream& s, bool last_input, bool flush) {
  bool moved = false;
  for (;;) {
    // Output given is room again.
    if (s.out_start == s.out_end) s.out_start = s.out_end = 0;
    const int room = kOutBytes - s.out_end;
    if (room < s.capacity + 2) return moved;
    if (s.reading == Reading::between_lines) {
      if (s.text_ended || s.in_start == s.in_end) return moved;
      if (at_control_z(s)) {
        s.text_ended = true;
        return true;
      }
      const lineio::TextCounts counts = turn_text(
          s, s.in.data() + s.in_start, s.text_end - s.in_start, s.out.data() + s.out_end, room);
      s.in_start += counts.taken;
      s.out_end += counts.written;
      after_text(s, counts);
      if (counts.taken > 0) {
        moved = true;
        continue;
      }
      // The text method takes no line: the next one is not whole in the text (longer than the
      // capacity, before a Ctrl-Z, or the last), or the room is short of what it keeps for
      // one. Read byte by byte, once what is taken decides the line, or for a flush.
      const bool decided =
          s.text_end - s.in_start >= s.capacity || s.text_end < s.in_end || last_input || flush;
      if (!decided) return moved;
    }
    if (!read_step(s, last_input, flush)) return moved;
    moved = true;
  }
}

// Moves output held to out.
void give(Stream& s, packtext_out& out) {
  const auto n = std::min(static_cast<std::size_t>(s.out_end - s.out_start), out.size - out.pos);
  std::memcpy(static_cast<std::uint8_t*>(out.dst) + out.pos,
              &s.out[static_cast<std::size_t>(s.out_start)], n);
  out.pos += n;
  s.out_start += static_cast<int>(n);
}

// Takes input into the stream's buffer, as much as it has room for; after a Ctrl-Z, input is
// only passed over.
void take(Stream& s, packtext_in& in) {
  const auto* src = static_cast<const std::uint8_t*>(in.src);
  if (s.text_ended) {
    in.pos = in.size;
    return;
  }
  if (s.in_start > 0 && s.in_start == s.in_end) s.in_start = s.in_end = s.text_end = 0;
  if (s.in_start > 0 && s.in_end == kInBytes) {
    const int kept = s.in_end - s.in_start;
    std::memmove(s.in.data(), s.in.data() + s.in_start, static_cast<std::size_t>(kept));
    s.text_end -= s.in_start;
    s.in_start = 0;
    s.in_end = kept;
  }
  const auto n = std::min(static_cast<std::size_t>(kInBytes - s.in_end), in.size - in.pos);
  std::memcpy(s.in.data() + s.in_end, src + in.pos, n);
  const bool control_z_seen = s.text_end < s.in_end;
  s.in_end += static_cast<int>(n);
  in.pos += n;
  if (!control_z_seen) {
    const void* z = std::memchr(s.in.data() + s.text_end, lineio::kControlZ,
                                static_cast<std::size_t>(s.in_end - s.text_end));
    s.text_end = z != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(z) - s.in.data())
                              : s.in_end;
  }
}

// Turns whole lines straight from the caller's input into the caller's output, where both
// keep the over-read margin past what the text method is given; returns whether it did.
bool turn_direct(Stream& s, packtext_out& out, packtext_in& in) {
  if (s.reading != Reading::between_lines || s.in_start != s.in_end || s.out_start != s.out_end ||
      s.text_ended) {
    return false;
  }
  const std::size_t avail = in.size - in.pos;
  const std::size_t room = out.size - out.pos;
  if (avail <= static_cast<std::size_t>(kSpareBytes) ||
      room <= static_cast<std::size_t>(kSpareBytes) + static_cast<std::size_t>(s.capacity) + 2) {
    return false;
  }
  const auto* text = static_cast<const std::uint8_t*>(in.src) + in.pos;
  std::size_t span = std::min(avail - kSpareBytes, kDirectBytes);
  // The text ends at the first Ctrl-Z, which the buffered way then meets.
  if (const void* z = std::memchr(text, lineio::kControlZ, span); z != nullptr) {
    span = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - text);
  }
  const std::size_t room_size = std::min(room - kSpareBytes, 2 * kDirectBytes);
  const lineio::TextCounts counts =
      turn_text(s, text, static_cast<int>(span), static_cast<std::uint8_t*>(out.dst) + out.pos,
                static_cast<int>(room_size));
  in.pos += static_cast<std::size_t>(counts.taken);
  out.pos += static_cast<std::size_t>(counts.written);
  after_text(s, counts);
  return counts.taken > 0;
}

bool holds_output(const Stream& s) {
  return s.out_start < s.out_end;
}

int run(Stream& s, packtext_out& out, packtext_in& in, int mode) {
  if (s.finished) {
    if (in.pos < in.size) return PACKTEXT_ERROR_FINISHED;
    give(s, out);
    return holds_output(s) ? PACKTEXT_MORE_OUTPUT : PACKTEXT_OK;
  }
  const bool last = mode == PACKTEXT_END;
  const bool now = mode != PACKTEXT_CONTINUE;
  for (;;) {
    give(s, out);
    if (holds_output(s)) return PACKTEXT_MORE_OUTPUT;
    if (turn_direct(s, out, in)) continue;
    take(s, in);
    const bool all_in = in.pos == in.size;
    // Gathering: a stream that goes on turns its text a buffer at a time.
    if (!now && all_in && !s.text_ended && s.in_end < kInBytes) return PACKTEXT_OK;
    if (turn(s, last && all_in, mode == PACKTEXT_FLUSH && all_in)) continue;
    // Nothing moved: the text so far is turned, or a full buffer waits for room to take more.
    if (all_in || s.in_end == kInBytes) break;
  }
  give(s, out);
  if (last && in.pos == in.size && s.reading == Reading::between_lines &&
      (s.text_ended || s.in_start == s.in_end)) {
    s.finished = true;
  }
  return holds_output(s) ? PACKTEXT_MORE_OUTPUT : PACKTEXT_OK;
}

void fill_counts(const Stream& s, packtext_counts& counts) {
  counts.lines = static_cast<std::uint64_t>(s.notes.lines);
  counts.cut_lines = static_cast<std::uint64_t>(s.notes.cut.count);
  counts.first_cut_line = static_cast<std::uint64_t>(s.notes.cut.first);
  counts.ended_by_ctrl_z = s.text_ended ? 1 : 0;
  const bool last_unended = s.notes.lines > 0 && s.last_end == End::none;
  if (s.direction == PACKTEXT_PACK) {
    counts.exact = s.notes.cut.count == 0 && s.notes.restored_cut.count == 0 &&
                           s.notes.lone_cr.count == 0 && !last_unended && !s.text_ended
                       ? 1
                       : 0;
  } else {
    counts.exact = s.notes.cut.count == 0 ? 1 : 0;
  }
}

int whole(packtext_direction direction, const void* text, std::size_t text_size, void* dst,
          std::size_t dst_capacity, std::size_t* dst_size, packtext_counts* counts) {
  if ((text == nullptr && text_size > 0) || (dst == nullptr && dst_capacity > 0) ||
      dst_size == nullptr) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  packtext_stream* stream = packtext_stream_create(direction);
  if (stream == nullptr) return PACKTEXT_ERROR_MEMORY;
  packtext_in in{text, text_size, 0};
  packtext_out out{dst, dst_capacity, 0};
  int status = packtext_stream_run(stream, &out, &in, PACKTEXT_END);
  if (status == PACKTEXT_MORE_OUTPUT) status = PACKTEXT_ERROR_DST_TOO_SMALL;
  *dst_size = out.pos;
  if (counts != nullptr) packtext_stream_counts(stream, counts);
  packtext_stream_free(stream);
  return status;
}

int one_line(bool (*method)(lineio::BoundedLine&), int capacity, const void* bytes,
             std::size_t length, void* dst, std::size_t dst_capacity, int* cut) {
  if ((bytes == nullptr && length > 0) || (dst == nullptr && dst_capacity > 0)) {
    return PACKTEXT_ERROR_ARGUMENT;
  }
  lineio::BoundedLine line{.capacity = static_cast<std::uint8_t>(capacity)};
  const bool cut_at_reading = length > static_cast<std::size_t>(capacity);
  line.length = static_cast<std::uint8_t>(std::min(length, static_cast<std::size_t>(capacity)));
  if (line.length > 0) std::memcpy(line.bytes.data(), bytes, line.length);
  const bool cut_here = method(line) || cut_at_reading;
  if (cut != nullptr) *cut = cut_here ? 1 : 0;
  if (line.length > dst_capacity) return PACKTEXT_ERROR_DST_TOO_SMALL;
  if (line.length > 0) std::memcpy(dst, line.bytes.data(), line.length);
  return line.length;
}

}  // namespace
}  // namespace packtext::lib

struct packtext_stream {
  packtext::lib::Stream s;
};

using packtext::lib::Stream;

extern "C" {

size_t packtext_pack_bound(size_t text_size) {
  // A byte of text gives at most two (a code byte doubled, or a CR alone as CR LF), and a last
  // line without an end gets CR LF.
  if (text_size > (SIZE_MAX - 2) / 2) return 0;
  return 2 * text_size + 2;
}

size_t packtext_unpack_bound(size_t packed_size) {
  // A line of 2n packed bytes restores to at most 8n, within 160: at worst 162 bytes with its
  // CR LF from 40 of a last line.
  if (packed_size > (SIZE_MAX - 2) / 4) return 0;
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

packtext_stream* packtext_stream_create(packtext_direction direction) {
  if (direction != PACKTEXT_PACK && direction != PACKTEXT_UNPACK) return nullptr;
  void* memory = std::calloc(1, sizeof(packtext_stream));
  if (memory == nullptr) return nullptr;
  auto* stream = static_cast<packtext_stream*>(memory);
  packtext::lib::start(stream->s, direction);
  return stream;
}

void packtext_stream_free(packtext_stream* stream) {
  std::free(stream);
}

void packtext_stream_reset(packtext_stream* stream) {
  if (stream != nullptr) packtext::lib::start(stream->s, stream->s.direction);
}

int packtext_stream_run(packtext_stream* stream, packtext_out* out, packtext_in* in, int mode) {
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

const char* packtext_status_text(int status) {
  switch (status) {
    case PACKTEXT_OK:
      return "done";
    case PACKTEXT_MORE_OUTPUT:
      return "more output to give: call again with room";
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
