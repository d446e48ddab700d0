/*
 * Ties the packer and the unpacker to one description each and checks a codec's text method
 * against its one-line reference. The check runs the text method between guard bytes, then walks
 * the same text line by line through the reference and compares bytes, counts and stopping point.
 * Single lines can also go through a text method, wrapped as a text of one line. Packing here
 * shares one static work area, so two packing calls must not overlap.
 */
#include "tests/codec_contract.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "pack/pack_line.h"
#include "pack/pack_work.h"
#include "unpack/unpack_line.h"

namespace packtext::codec_contract {

namespace {

// Two digits a byte with spaces between, so FC A6 for the bytes 0xFC 0xA6. The loop variable is
// unsigned because a negative char would index outside kDigits.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

bool through_text(const Codec& codec, lineio::BoundedLine& line) {
  // A CR in the line would end it in a text.
  if (std::find(line.bytes.begin(), line.bytes.begin() + line.length, lineio::kCarriageReturn) !=
      line.bytes.begin() + line.length) {
    return codec.line(line);
  }
  std::vector<std::uint8_t> text(line.length + 2 + lineio::kSpareBytes, 0xFF);
  std::copy_n(line.bytes.begin(), line.length, text.begin());
  text[line.length] = lineio::kCarriageReturn;
  text[line.length + 1] = lineio::kLineFeed;
  // Room for a longest line and its CR LF, so a full line is not refused for want of space.
  const int dst_capacity = codec.capacity + 2;
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(dst_capacity) + lineio::kSpareBytes, 0xFE);
  const lineio::TextCounts counts =
      codec.text(text.data(), line.length + 2, dst.data(), dst_capacity);
  // The line was only copied so far, so the line method still starts from the original bytes.
  if (counts.taken == 0) return codec.line(line);
  // The written count includes the CR LF, which is no part of the line.
  line.length = static_cast<std::uint8_t>(counts.written - 2);
  std::copy_n(dst.begin(), line.length, line.bytes.begin());
  return counts.notes.cut.count != 0;
}

// Whether the reference unpacker, reading the packed line as unpack reads it, gives the source
// back.
bool restored_whole(std::string_view packed, std::string_view source) {
  // The unpacker's cut result is not needed: a line that lost bytes differs from the source
  // anyway.
  lineio::BoundedLine line = lineio::line_of(packed, unpack::kLineCapacity);
  unpack::unpack_line_reference(line);
  return lineio::view(line) == source;
}

// pack_text in storage of this process's own: the tests, the fuzz targets and the benchmark
// run one codec at a time.
pack::PackWork& work_here() {
  static pack::PackWork work;
  return work;
}

// A TextMethod has no parameter for the work area, so this supplies it.
lineio::TextCounts pack_text_here(const std::uint8_t* text, int size, std::uint8_t* dst,
                                  int dst_capacity) {
  return pack::pack_text(text, size, dst, dst_capacity, work_here());
}

lineio::TextCounts pack_text_here_on(const std::uint8_t* text, int size, std::uint8_t* dst,
                                     int dst_capacity, lineio::Vectors vectors) {
  return pack::pack_text_with(text, size, dst, dst_capacity, work_here(), vectors);
}

// A LineMethod receives only the line, so the codec is fixed here by name.
bool pack_through_text(lineio::BoundedLine& line) {
  return through_text(kPackCodec, line);
}

bool unpack_through_text(lineio::BoundedLine& line) {
  return through_text(kUnpackCodec, line);
}

}  // namespace

// The values follow the order of Codec's fields. Several neighbours share a type, so swapping the
// fast method and the reference would still compile.
const Codec kPackCodec{
    "pack",         pack::kLineCapacity,  pack::pack_line,       pack::pack_line_reference,
    pack_text_here, pack_text_here_on,    lineio::Vectors::avx2, pack_through_text,
    true,           pack::pack_line_small};
const Codec kUnpackCodec{"unpack",
                         unpack::kLineCapacity,
                         unpack::unpack_line,
                         unpack::unpack_line_reference,
                         unpack::unpack_text,
                         unpack::unpack_text_with,
                         lineio::Vectors::avx512,
                         unpack_through_text,
                         false,
                         nullptr};

std::string check_text(const Codec& codec, std::string_view text, int dst_capacity,
                       LineMethod reference, lineio::Vectors vectors) {
  if (reference == nullptr) reference = codec.reference;
  const int size = static_cast<int>(text.size());
  std::vector<std::uint8_t> in(text.size() + lineio::kSpareBytes, 0xFF);
  std::copy(text.begin(), text.end(), in.begin());
  // Dst between guards, which a write out of place would change.
  constexpr std::size_t kGuard = 1024;
  // With a dst_capacity of 100, dst starts at index 1024 and the far guard at 1124 plus
  // kSpareBytes. Writes into the spare bytes are allowed and not looked at.
  std::vector<std::uint8_t> buffer(
      kGuard + static_cast<std::size_t>(dst_capacity) + lineio::kSpareBytes + kGuard, 0xFE);
  std::uint8_t* const dst = buffer.data() + kGuard;
  const lineio::TextCounts counts = codec.text_on(in.data(), size, dst, dst_capacity, vectors);
  const auto guard_intact = [](const std::uint8_t* from, const std::uint8_t* to) {
    return std::all_of(from, to, [](std::uint8_t b) { return b == 0xFE; });
  };
  if (!guard_intact(buffer.data(), dst)) return "wrote before dst";
  if (!guard_intact(dst + dst_capacity + lineio::kSpareBytes, buffer.data() + buffer.size())) {
    return "wrote past the spare bytes";
  }
  // Both counts are checked before they bound the walk or the length of the written string.
  if (counts.taken < 0 || counts.taken > size) return "took more than the text";
  if (counts.written < 0 || counts.written > dst_capacity) return "wrote more than dst holds";

  std::string expected;
  lineio::LineNotes notes;
  int at = 0;
  int length = 0;
  int next = 0;
  // For "the cat" CR LF, length is 7 and next is 9, so the following line starts at 9.
  while (at < counts.taken) {
    if (!lineio::split_line(in.data() + at, size - at, codec.capacity, length, next)) {
      return "took part of a line at " + std::to_string(at);
    }
    lineio::BoundedLine line =
        lineio::line_of(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)),
                        codec.capacity);
    const bool cut = reference(line);
    // This comes before the notes below, which pass notes.lines as the number of the current line.
    lineio::count_line(notes, cut, in.data() + at, length);
    if (codec.notes_round_trip) {
      // Taken from the text again, because the reference has converted the line in place.
      const std::string_view source =
          text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
      // A line the packer cut is tallied as cut only, not as restored cut too.
      if (!cut && !restored_whole(lineio::view(line), source)) {
        lineio::note_line(notes.restored_cut, notes.lines, in.data() + at, length);
      }
      if (next == length + 1) lineio::note_line(notes.lone_cr, notes.lines, in.data() + at, length);
    }
    // The expected end is CR LF whatever ended the source line, so a lone CR grows by one byte.
    expected += std::string(lineio::view(line)) + "\r\n";
    at += next;
  }
  // The split sees the whole remaining text, so it can step past counts.taken: if 5 bytes were
  // taken of a first line of 9, at ends at 9.
  if (at != counts.taken) return "took part of a line";
  const std::string written(reinterpret_cast<const char*>(dst),
                            static_cast<std::size_t>(counts.written));
  if (written != expected) return "wrote " + hex(written) + " instead of " + hex(expected);
  if (counts.notes.lines != notes.lines) {
    return "counted " + std::to_string(counts.notes.lines) + " lines instead of " +
           std::to_string(notes.lines);
  }
  const struct {
    const char* kind;
    const lineio::LineCount& notes;
    const lineio::LineCount& expected;
  } tallies[] = {{"cut", counts.notes.cut, notes.cut},
                 {"restored cut", counts.notes.restored_cut, notes.restored_cut},
                 {"ended by a lone CR", counts.notes.lone_cr, notes.lone_cr}};
  // For a codec without notes_round_trip the last two expected tallies keep their initial values,
  // so a note of either kind from its text method is reported.
  for (const auto& t : tallies) {
    if (t.notes.count != t.expected.count || t.notes.first != t.expected.first ||
        t.notes.first_has_lf != t.expected.first_has_lf) {
      return std::string("noted ") + std::to_string(t.notes.count) + " lines " + t.kind +
             ", the first " + std::to_string(t.notes.first) + ", instead of " +
             std::to_string(t.expected.count) + " and " + std::to_string(t.expected.first);
    }
  }
  // The room is measured against a longest line, not the next one's real length. If the capacity
  // were 80, stopping with 81 bytes left would pass, but with 82 left and a whole line waiting it
  // fails.
  if (lineio::split_line(in.data() + at, size - at, codec.capacity, length, next) &&
      dst_capacity - counts.written >= codec.capacity + 2) {
    return "stopped before a line at " + std::to_string(at);
  }
  return "";
}

}  // namespace packtext::codec_contract
