#include "lib/text_stream.h"

#include <algorithm>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace packtext::lib {
namespace {

using lineio::kSpareBytes;

// The most one conversion is given at once, within what an int counts.
constexpr std::size_t kPieceBytes = 1 << 20;
// A piece this small is gathered with the pieces after it, so that the text method takes its
// last lines too; a larger one is converted as it is, a last line that is not whole in it read
// byte by byte.
constexpr std::size_t kGatherBelow = 16 * 1024;

// The bytes the machine reads from: the caller's piece, or the input it gathered.
struct Source {
  const std::uint8_t* bytes;
  int start;
  int end;
  int text_end;    // the first Ctrl-Z, or end
  int text_limit;  // how far the text method may be given the text: all of it with the margin
  // The first byte the text method may not be given: with CR LF line ends an LF that is not
  // part of a line end, which the packer notes; packing LF line ends, a CR.
  int text_stop;
  bool last;  // the text ends with the source
  bool flush;
  bool may_wait;  // a line that is not whole may wait for more input, gathered
};

// Where converted lines go: the caller's output while it has space, else the stream's own.
struct Dst {
  std::uint8_t* bytes;
  int size;
  bool held;
};

bool holds_output(const TextStream& s) {
  return s.out_start < s.out_end;
}

Dst dst_for(TextStream& s, const StreamOut& out, bool margins) {
  const std::size_t space = out.size - out.pos;
  const std::size_t usable = margins ? space : space - std::min(space, std::size_t{kSpareBytes});
  if (usable >= static_cast<std::size_t>(least_out_size(s.codec->capacity))) {
    return {out.bytes + out.pos, static_cast<int>(std::min(usable, 2 * kPieceBytes)), false};
  }
  if (s.out_start == s.out_end) s.out_start = s.out_end = 0;
  return {s.buffers.out + s.out_end, s.buffers.out_size - s.out_end, true};
}

void written(TextStream& s, StreamOut& out, const Dst& dst, int n) {
  if (dst.held) {
    s.out_end += n;
  } else {
    out.pos += static_cast<std::size_t>(n);
  }
}

// The first bytes of the text, for the UTF-16 mark.
void note_first_bytes(TextStream& s, const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t k = 0; k < n && s.first_bytes < 2; ++k) s.first[s.first_bytes++] = bytes[k];
  s.end.utf16_mark = s.first_bytes == 2 && ((s.first[0] == 0xFF && s.first[1] == 0xFE) ||
                                            (s.first[0] == 0xFE && s.first[1] == 0xFF));
}

int first_control_z(const std::uint8_t* bytes, int start, int end) {
  if (start == end) return end;
#if defined(__wasm_simd128__)
  // The WebAssembly C library's memchr reads a word at a time, and this search of all the
  // text took 11% of unpacking a text in the SIMD module: 64 bytes at a time here.
  const v128_t control_z = wasm_i8x16_splat(static_cast<char>(lineio::kControlZ));
  for (; end - start >= 64; start += 64) {
    const std::uint8_t* const at = bytes + start;
    const v128_t any =
        wasm_v128_or(wasm_v128_or(wasm_i8x16_eq(wasm_v128_load(at), control_z),
                                  wasm_i8x16_eq(wasm_v128_load(at + 16), control_z)),
                     wasm_v128_or(wasm_i8x16_eq(wasm_v128_load(at + 32), control_z),
                                  wasm_i8x16_eq(wasm_v128_load(at + 48), control_z)));
    if (wasm_v128_any_true(any)) break;
  }
  if (start == end) return end;
#endif
  const void* z =
      std::memchr(bytes + start, lineio::kControlZ, static_cast<std::size_t>(end - start));
  return z != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(z) - bytes) : end;
}

bool lf_text(const TextStream& s) {
  return s.line_ends == LineEnds::lf;
}

// The packer reading LF line ends, and the unpacker writing them.
bool packs_lf(const TextStream& s) {
  return s.codec->packs && lf_text(s);
}
bool unpacks_lf(const TextStream& s) {
  return !s.codec->packs && lf_text(s);
}

// Whether a line that ended so comes back with another line end: unpacking writes CR LF, or
// with LF line ends LF.
bool end_changes(const TextStream& s, LineEnd end) {
  return end == LineEnd::cr || (lf_text(s) && end == LineEnd::cr_lf);
}

// Whether the packer's lines with an LF byte are looked for: with CR LF line ends, where an LF
// alone is data. The text method does not note them, so their lines go by the line method.
bool notes_lf(const TextStream& s) {
  return s.codec->packs && !lf_text(s);
}

// Converts the line read and writes it, with CR LF (or LF, unpacking to LF line ends).
void finish_line(TextStream& s, StreamOut& out, bool margins, LineEnd end) {
  lineio::BoundedLine& line = s.line;
  s.codec->line(s.notes, line, s.line_cut, end_changes(s, end));
  s.last_end = end;
  // Whether the line holds an LF matters to the packer's notes and to a line whose end is not
  // settled yet: the search is spared on every other line (on a small machine it costs as
  // much as a tenth of unpacking one).
  const bool has_lf = (notes_lf(s) || end == LineEnd::none || end == LineEnd::given) &&
                      std::memchr(line.bytes.data(), lineio::kLineFeed, line.length) != nullptr;
  if (has_lf && notes_lf(s)) {
    lineio::note_line(s.notes.lf_in_line, s.notes.lines, line.bytes.data(), line.length);
  }
  s.end.last_line_unended = end == LineEnd::none;
  s.end.last_line_has_lf = s.end.last_line_unended && has_lf;
  if (end == LineEnd::given) {
    s.given_line = s.notes.lines;
    s.given_has_lf = has_lf;
  }
  // Straight to the caller where the line fits there, else held.
  const bool lf_only = unpacks_lf(s);
  const int size = line.length + (lf_only ? 1 : 2);
  Dst dst{out.bytes + out.pos, static_cast<int>(std::min(out.size - out.pos, kPieceBytes)), false};
  if (dst.size < size) dst = dst_for(s, out, margins);
  std::memcpy(dst.bytes, line.bytes.data(), line.length);
  if (!lf_only) dst.bytes[line.length] = lineio::kCarriageReturn;
  dst.bytes[size - 1] = lineio::kLineFeed;
  written(s, out, dst, size);
  line.length = 0;
  s.line_cut = false;
  s.reading = end == LineEnd::given ? Reading::given : Reading::between_lines;
}

bool at_control_z(const Source& src) {
  return src.start == src.text_end && src.text_end < src.end;
}

// Whether the text ends before the next byte: at a Ctrl-Z, or with the last input.
bool text_ends_here(const Source& src) {
  return at_control_z(src) || (src.last && src.start == src.end);
}

// The Ctrl-Z ends the text: it and what follows it in the source are passed over.
void meet_control_z(TextStream& s, Source& src) {
  s.end.control_z = true;
  s.end.control_z_line = s.notes.lines + (s.last_end == LineEnd::none ? 0 : 1);
  s.end.after_control_z += src.end - src.start - 1;
  src.start = src.end;
}

// The first CR among n bytes, or where the packer reads LF line ends, the first CR or LF; n
// when there is none.
int to_line_end(const TextStream& s, const std::uint8_t* bytes, int n) {
  const void* cr = std::memchr(bytes, lineio::kCarriageReturn, static_cast<std::size_t>(n));
  const int at_cr =
      cr != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(cr) - bytes) : n;
  if (!packs_lf(s)) return at_cr;
  const void* lf = std::memchr(bytes, lineio::kLineFeed, static_cast<std::size_t>(at_cr));
  return lf != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(lf) - bytes) : at_cr;
}

// One step of reading a line byte by byte; false when it needs more text than the source holds.
// With flush, a line whose CR is the last byte is given at once.
bool read_step(TextStream& s, Source& src, StreamOut& out, bool margins) {
  lineio::BoundedLine& line = s.line;
  switch (s.reading) {
    case Reading::between_lines:
      line.length = 0;
      s.reading = Reading::taking;
      return true;
    case Reading::taking:
    case Reading::skipping: {
      // Bytes up to the CR are stored until the line holds its capacity, and skipped after.
      const bool taking = s.reading == Reading::taking;
      const int rest = src.text_end - src.start;
      const int limit = taking ? std::min(rest, s.codec->capacity - line.length) : rest;
      const std::uint8_t* from = src.bytes + src.start;
      const int n = to_line_end(s, from, limit);
      const bool ends = n < limit;
      if (taking) {
        std::memcpy(&line.bytes[line.length], from, static_cast<std::size_t>(n));
        line.length = static_cast<std::uint8_t>(line.length + n);
      } else {
        s.line_cut = s.line_cut || n > 0;
      }
      src.start += n;
      if (ends) {
        const bool lf = src.bytes[src.start++] == lineio::kLineFeed;
        if (lf) {
          finish_line(s, out, margins, LineEnd::lf);
        } else {
          s.reading = Reading::after_cr;
        }
      } else if (taking && line.length == s.codec->capacity) {
        s.reading = Reading::skipping;  // the byte after the capacity is not looked at yet
      } else if (text_ends_here(src)) {
        finish_line(s, out, margins, LineEnd::none);
      } else {
        return false;
      }
      return true;
    }
    case Reading::after_cr:
      if (src.start < src.text_end) {
        const bool lf = src.bytes[src.start] == lineio::kLineFeed;
        src.start += lf;
        finish_line(s, out, margins, lf ? LineEnd::cr_lf : LineEnd::cr);
      } else if (text_ends_here(src)) {
        finish_line(s, out, margins, LineEnd::cr);
      } else if (src.flush) {
        finish_line(s, out, margins, LineEnd::given);
      } else {
        return false;
      }
      return true;
    case Reading::given: {
      // The line is out, written with CR LF either way; only its end is still to note.
      bool lf = false;
      if (src.start < src.text_end) {
        lf = src.bytes[src.start] == lineio::kLineFeed;
        src.start += lf;
      } else if (!text_ends_here(src)) {
        return false;
      }
      s.last_end = lf ? LineEnd::cr_lf : LineEnd::cr;
      if (end_changes(s, s.last_end) && s.codec->packs) {
        lineio::note_line_with(s.notes.lone_cr, s.given_line, s.given_has_lf);
      }
      s.reading = Reading::between_lines;
      return true;
    }
  }
  return false;
}

// Whether the packer reads LF line ends, whose lines without a CR its text method takes through
// the LF copy.
// Whether lines go through the codec's text method: where it has one, but for the packer with
// LF line ends only where the owner gave the LF copy a buffer.
bool has_text_method(const TextStream& s) {
  return s.codec->text != nullptr && (!packs_lf(s) || s.buffers.lf_copy != nullptr);
}

// Where the text method must stop among bytes [start, end), as Source::text_stop says; end
// when nothing stops it.
int text_stop_at(const TextStream& s, const std::uint8_t* bytes, int start, int end) {
  if (notes_lf(s)) return lineio::find_stray_lf(bytes, start, end);
  if (packs_lf(s) && start < end) {
    const void* cr =
        std::memchr(bytes + start, lineio::kCarriageReturn, static_cast<std::size_t>(end - start));
    return cr != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(cr) - bytes) : end;
  }
  return end;
}

// Copies n bytes of lines ended by LF alone as lines ended by a CR alone, which the packer's
// text method reads: the same lines, the same length.
void copy_lf_as_cr(std::uint8_t* to, const std::uint8_t* from, int n) {
  for (int k = 0; k < n; ++k) {
    to[k] = from[k] == lineio::kLineFeed ? lineio::kCarriageReturn : from[k];
  }
}

// Converts what the source holds, as far as the output has space; returns whether anything
// moved. Stops once output is held, so that it is given first. With margins, out is writable
// lineio::kSpareBytes past its size.
bool convert(TextStream& s, Source& src, StreamOut& out, bool margins) {
  const StreamCodec& codec = *s.codec;
  bool moved = false;
  for (;;) {
    if (holds_output(s)) return moved;
    if (s.reading == Reading::between_lines) {
      if (s.end.control_z || src.start == src.end) return moved;
      if (at_control_z(src)) {
        meet_control_z(s, src);
        return true;
      }
      if (has_text_method(s)) {
        if (src.text_stop < src.start) {
          src.text_stop = text_stop_at(s, src.bytes, src.start, src.text_end);
        }
        const Dst dst = dst_for(s, out, margins);
        const int limit = std::min({src.text_end, src.text_limit, src.text_stop});
        if (limit > src.start && dst.size >= least_out_size(codec.capacity)) {
          const std::uint8_t* text = src.bytes + src.start;
          int size = limit - src.start;
          if (packs_lf(s)) {
            size = std::min(size, s.buffers.lf_copy_size);
            copy_lf_as_cr(s.buffers.lf_copy, text, size);
            text = s.buffers.lf_copy;
          }
          lineio::TextCounts counts = codec.text(text, size, dst.bytes, dst.size, s.buffers.work);
          // Lines ended by LF come back so, and the copy's CRs are not the text's.
          if (packs_lf(s)) counts.notes.lone_cr = {};
          if (counts.taken > 0) {
            src.start += counts.taken;
            if (unpacks_lf(s)) {
              counts.written = lineio::drop_crs(dst.bytes, counts.written);
            }
            written(s, out, dst, counts.written);
            lineio::add_notes(s.notes, counts.notes);
            s.last_end = LineEnd::cr_lf;
            s.end.last_line_unended = false;
            moved = true;
            continue;
          }
        }
        // The text method takes no line: the next one is not whole in what it may read
        // (longer than the capacity, before a Ctrl-Z, the last, in the margin, or holding a
        // byte where it must stop). It is read byte by byte once what is there decides it;
        // until then it may wait for more input.
        const bool decided = src.text_end - src.start >= codec.capacity || src.text_end < src.end ||
                             src.text_stop < src.end || src.last || src.flush;
        if (src.may_wait && !decided) return moved;
      }
    }
    if (!read_step(s, src, out, margins)) return moved;
    moved = true;
  }
}

// Moves output held to out.
void give(TextStream& s, StreamOut& out) {
  const auto n = std::min(static_cast<std::size_t>(s.out_end - s.out_start), out.size - out.pos);
  if (n == 0) return;
  std::memcpy(out.bytes + out.pos, s.buffers.out + s.out_start, n);
  out.pos += n;
  s.out_start += static_cast<int>(n);
}

// Gathers input in the stream's buffer, as much as it has space for.
void take(TextStream& s, StreamIn& in) {
  if (s.in_start > 0 && s.in_start == s.in_end) s.in_start = s.in_end = s.text_end = 0;
  if (s.in_start > 0 && s.in_end == s.buffers.in_size) {
    const int kept = s.in_end - s.in_start;
    std::memmove(s.buffers.in, s.buffers.in + s.in_start, static_cast<std::size_t>(kept));
    s.text_end -= s.in_start;
    s.in_start = 0;
    s.in_end = kept;
  }
  const auto n = std::min(static_cast<std::size_t>(s.buffers.in_size - s.in_end), in.size - in.pos);
  if (n == 0) return;
  std::memcpy(s.buffers.in + s.in_end, in.bytes + in.pos, n);
  const bool control_z_seen = s.text_end < s.in_end;
  s.in_end += static_cast<int>(n);
  in.pos += n;
  s.taken += static_cast<std::int64_t>(n);
  if (!control_z_seen) {
    const int before = s.text_end;
    s.text_end = first_control_z(s.buffers.in, s.text_end, s.in_end);
    note_first_bytes(s, s.buffers.in + before, static_cast<std::size_t>(s.text_end - before));
  }
}

// Converts straight from the caller's piece; the bytes it takes are in.pos on.
bool convert_piece(TextStream& s, StreamOut& out, StreamIn& in, StreamMode mode, bool margins) {
  const std::size_t avail = std::min(in.size - in.pos, kPieceBytes);
  const bool whole = avail == in.size - in.pos;
  const int size = static_cast<int>(avail);
  const std::uint8_t* bytes = in.bytes + in.pos;
  // With the margins the caller is the program, whose piece stays as it was until the stream
  // has taken it: what was searched for a Ctrl-Z is not searched again.
  const int clear =
      margins ? static_cast<int>(std::clamp<std::int64_t>(s.clear_to - s.taken, 0, size)) : 0;
  const int text_end = first_control_z(bytes, clear, size);
  if (margins) s.clear_to = s.taken + text_end;
  int text_stop = text_end;
  if (has_text_method(s)) {
    const int stop_clear =
        margins ? static_cast<int>(std::clamp<std::int64_t>(s.stop_clear_to - s.taken, 0, text_end))
                : 0;
    text_stop = text_stop_at(s, bytes, stop_clear, text_end);
    if (margins) s.stop_clear_to = s.taken + text_stop;
  }
  const int limit = margins ? size : size - std::min(size, kSpareBytes);
  Source src{bytes,
             0,
             size,
             text_end,
             limit,
             text_stop,
             mode == StreamMode::end && whole,
             mode == StreamMode::flush && whole,
             s.buffers.in_size > 0 && avail < kGatherBelow};
  const bool moved = convert(s, src, out, margins);
  if (s.first_bytes < 2) {
    note_first_bytes(s, bytes, static_cast<std::size_t>(std::min(src.start, text_end)));
  }
  in.pos += static_cast<std::size_t>(src.start);
  s.taken += src.start;
  return moved;
}

// Converts what the stream has gathered, which keeps the margin; out keeps it with margins.
bool convert_gathered(TextStream& s, StreamOut& out, bool last, bool flush, bool margins) {
  const int text_stop =
      has_text_method(s) ? text_stop_at(s, s.buffers.in, s.in_start, s.text_end) : s.text_end;
  Source src{s.buffers.in, s.in_start, s.in_end, s.text_end, s.in_end,
             text_stop,    last,       flush,    true};
  const bool moved = convert(s, src, out, margins);
  s.in_start = src.start;
  return moved;
}

}  // namespace

void start_stream(TextStream& s, const StreamCodec& codec, const StreamBuffers& buffers) {
  s.codec = &codec;
  s.buffers = buffers;
  reset_stream(s);
}

void reset_stream(TextStream& s) {
  s.running = false;
  s.reading = Reading::between_lines;
  s.line_cut = false;
  s.finished = false;
  s.last_end = LineEnd::cr_lf;
  s.given_line = 0;
  s.given_has_lf = false;
  s.first_bytes = 0;
  s.taken = 0;
  s.clear_to = 0;
  s.stop_clear_to = 0;
  s.notes = {};
  s.end = {};
  s.line = {.capacity = static_cast<std::uint8_t>(s.codec->capacity)};
  s.in_start = s.in_end = s.text_end = 0;
  s.out_start = s.out_end = 0;
}

bool set_line_ends(TextStream& s, LineEnds line_ends) {
  if (s.running) return false;
  s.line_ends = line_ends;
  return true;
}

StreamStatus run_stream(TextStream& s, StreamOut& out, StreamIn& in, StreamMode mode,
                        bool margins) {
  s.running = true;
  if (s.finished) {
    if (in.pos < in.size) return StreamStatus::finished;
    give(s, out);
    return holds_output(s) ? StreamStatus::more_output : StreamStatus::done;
  }
  const bool last = mode == StreamMode::end;
  for (;;) {
    give(s, out);
    if (holds_output(s)) return StreamStatus::more_output;
    if (s.in_start == s.in_end) {
      // Nothing gathered: the caller's piece is read straight.
      if (s.end.control_z) {
        s.end.after_control_z += static_cast<std::int64_t>(in.size - in.pos);
        s.taken += static_cast<std::int64_t>(in.size - in.pos);
        in.pos = in.size;
        break;
      }
      if (convert_piece(s, out, in, mode, margins)) continue;
      // Nothing moved: the piece is used up, or its rest waits to be gathered.
      if (in.pos == in.size || s.buffers.in_size == 0) break;
      take(s, in);
      continue;
    }
    take(s, in);
    const bool all_in = in.pos == in.size;
    // Gathering: a stream that goes on converts its gathered text a buffer at a time.
    if (mode == StreamMode::gather && all_in && s.in_end < s.buffers.in_size) {
      return StreamStatus::done;
    }
    if (convert_gathered(s, out, last && all_in, mode == StreamMode::flush && all_in, margins)) {
      continue;
    }
    // Nothing moved: the text so far is converted, or a full buffer waits for space.
    if (all_in || s.in_end == s.buffers.in_size) break;
  }
  give(s, out);
  if (last && in.pos == in.size && s.reading == Reading::between_lines &&
      (s.end.control_z || s.in_start == s.in_end)) {
    s.finished = true;
  }
  return holds_output(s) ? StreamStatus::more_output : StreamStatus::done;
}

void count_after_control_z(TextStream& s, std::int64_t bytes) {
  if (s.end.after_control_z < 0) return;
  s.end.after_control_z = bytes < 0 ? -1 : s.end.after_control_z + bytes;
}

}  // namespace packtext::lib
