#include "lib/text_stream.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lineio/line_notes.h"
#include "lineio/line_text.h"
#include "tests/test_support.h"

namespace packtext::lib {
namespace {

using testing_support::repeat;

// A codec that keeps each line as it is, so that what comes out shows the reading alone: each
// line read, cut at the capacity, with CR LF.
void keep_line(lineio::LineNotes& notes, lineio::BoundedLine& line, bool cut_at_reading,
               bool lone_cr) {
  lineio::count_line(notes, cut_at_reading, line.bytes.data(), line.length);
  if (lone_cr) lineio::note_line(notes.lone_cr, notes.lines, line.bytes.data(), line.length);
}

// Its text method: the whole lines at the start of the text, as lineio::split_line finds them
// with the capacity, while dst holds a longest line and its CR LF. It reads and writes
// the whole margin past the text and dst, as the codecs may, so that a stream that gives
// it less shows under AddressSanitizer.
template <int kCapacity>
lineio::TextCounts keep_text(const std::uint8_t* text, int size, std::uint8_t* dst, int dst_size,
                             void* /*work*/) {
  volatile std::uint8_t past = 0;
  for (int k = 0; k < lineio::kSpareBytes; ++k) past = past ^ text[size + k];
  std::fill_n(dst + dst_size, lineio::kSpareBytes, std::uint8_t{'#'});
  lineio::TextCounts counts;
  int length = 0;
  int next = 0;
  while (dst_size - counts.written >= kCapacity + 2 &&
         lineio::split_line(text + counts.taken, size - counts.taken, kCapacity, length, next)) {
    std::copy_n(text + counts.taken, length, dst + counts.written);
    dst[counts.written + length] = lineio::kCarriageReturn;
    dst[counts.written + length + 1] = lineio::kLineFeed;
    ++counts.notes.lines;
    if (next == length + 1) {
      lineio::note_line(counts.notes.lone_cr, counts.notes.lines, text + counts.taken, length);
    }
    counts.taken += next;
    counts.written += length + 2;
  }
  return counts;
}

template <int kCapacity>
constexpr StreamCodec kKeepLines{kCapacity, nullptr, keep_line, true};
template <int kCapacity>
constexpr StreamCodec kKeepText{kCapacity, keep_text<kCapacity>, keep_line, true};

const StreamCodec* codec_of(int capacity, bool text_method) {
  switch (capacity) {
    case 4:
      return text_method ? &kKeepText<4> : &kKeepLines<4>;
    case 160:
      return text_method ? &kKeepText<160> : &kKeepLines<160>;
    default:
      return text_method ? &kKeepText<255> : &kKeepLines<255>;
  }
}

// How a text is fed to a stream and drained from it.
struct Feeding {
  const char* name;
  std::size_t piece;  // bytes a run, 0 for all at once
  std::size_t dst;    // bytes of output a run
  StreamMode mode;    // of every run but the last, which ends the text
  bool margins;       // the program's way: pieces and dsts keep the over-read margin
  bool gathers;       // the stream has an input buffer
};

const Feeding kFeedings[] = {
    {"whole", 0, 1 << 20, StreamMode::gather, false, true},
    {"whole with the margins", 0, 1 << 20, StreamMode::gather, true, false},
    {"a byte a run", 1, 1 << 20, StreamMode::gather, false, true},
    {"a byte a run, flushed", 1, 1 << 20, StreamMode::flush, false, true},
    {"a byte a run with the margins", 1, 1 << 20, StreamMode::gather, true, false},
    {"3 bytes, dst of 7", 3, 7, StreamMode::gather, false, true},
    {"127 bytes, flushed", 127, 1 << 20, StreamMode::flush, false, true},
    {"128 bytes with the margins, dst of 128", 128, 128, StreamMode::gather, true, false},
    {"129 bytes, dst of 1", 129, 1, StreamMode::gather, false, true},
    {"129 bytes, dst of 300", 129, 300, StreamMode::gather, false, true},
    {"20000 bytes, dst of 400", 20000, 400, StreamMode::gather, false, true},
    {"300 bytes with the margins", 300, 300, StreamMode::gather, true, false},
};

struct Result {
  std::string out;
  lineio::LineNotes notes;
  TextEnd end;
};

// With LF line ends, and an LF copy for the packer's text method where lf_copy says.
Result stream_text(const std::string& text, const StreamCodec& codec, const Feeding& feeding,
                   LineEnds line_ends = LineEnds::crlf, bool lf_copy = false) {
  static std::vector<std::uint8_t> in(64 * 1024 + lineio::kSpareBytes);
  static std::vector<std::uint8_t> out(64 * 1024 + lineio::kSpareBytes);
  static std::vector<std::uint8_t> copy(kLfCopyBytes + lineio::kSpareBytes);
  TextStream stream;
  start_stream(stream, codec,
               {in.data(), feeding.gathers ? 64 * 1024 : 0, out.data(), 64 * 1024, nullptr,
                lf_copy ? copy.data() : nullptr, lf_copy ? kLfCopyBytes : 0});
  set_line_ends(stream, line_ends);
  Result result;
  // Each piece and dst in a buffer of its own, readable and writable past them only as the
  // margins say.
  const std::size_t margin = feeding.margins ? lineio::kSpareBytes : 0;
  std::vector<std::uint8_t> dst(feeding.dst + margin);
  std::size_t at = 0;
  for (int runs = 0; runs < 1000000; ++runs) {
    const std::size_t size =
        feeding.piece == 0 ? text.size() - at : std::min(feeding.piece, text.size() - at);
    std::vector<std::uint8_t> piece(size + margin);
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), size, piece.begin());
    StreamIn from{piece.data(), size, 0};
    StreamOut to{dst.data(), feeding.dst, 0};
    const bool last = at + size == text.size();
    const StreamStatus status =
        run_stream(stream, to, from, last ? StreamMode::end : feeding.mode, feeding.margins);
    EXPECT_NE(status, StreamStatus::finished);
    result.out.append(reinterpret_cast<const char*>(dst.data()), to.pos);
    at += from.pos;
    if (last && from.pos == size && status == StreamStatus::done) break;
  }
  EXPECT_TRUE(stream.finished);
  result.notes = stream.notes;
  result.end = stream.end;
  return result;
}

std::string lines_out(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The text rules, however the text comes and goes: the lines, and those cut at the capacity.
TEST(TextStream, ReadsTheLinesOfADosText) {
  struct Case {
    const char* name;
    std::string bytes;
    int capacity;
    std::vector<std::string> lines;
    std::vector<int> cut;  // the numbers of the lines cut
  };
  const std::string z = "\x1a";
  const Case cases[] = {
      {"two lines", "abc\r\ndef\r\n", 255, {"abc", "def"}, {}},
      {"a lone LF is data", "abc\ndef\r\n", 255, {"abc\ndef"}, {}},
      {"CR CR LF ends two lines", "abc\r\r\nx", 255, {"abc", "", "x"}, {}},
      {"a last line without a line end", "abc", 255, {"abc"}, {}},
      {"a last line ended by a CR alone", "abc\r", 255, {"abc"}, {}},
      {"LF CR LF", "\n\r\n", 255, {"\n"}, {}},
      {"an empty text", "", 255, {}, {}},
      {"empty lines", "\r\n\r\n", 255, {"", ""}, {}},
      {"a Ctrl-Z ends the text", "ab" + z + "cd\r\n", 255, {"ab"}, {}},
      {"a Ctrl-Z first", z + "abc\r\n", 255, {}, {}},
      {"a Ctrl-Z after a line end", "abc\r\n" + z + "def\r\n", 255, {"abc"}, {}},
      {"a Ctrl-Z after a CR", "ab\r" + z + "\n", 255, {"ab"}, {}},
      {"bytes 0 and above 127 are data",
       std::string("a\0\xFF\x80", 4) + "\r\n",
       255,
       {std::string("a\0\xFF\x80", 4)},
       {}},
      {"longer than the capacity", repeat('a', 300) + "\r\ny", 255, {repeat('a', 255), "y"}, {1}},
      {"exactly the capacity", repeat('b', 255) + "\r\nz\r\n", 255, {repeat('b', 255), "z"}, {}},
      {"the capacity, then a CR alone",
       repeat('b', 255) + "\r\r\nz",
       255,
       {repeat('b', 255), "", "z"},
       {}},
      {"capacity 160", repeat('c', 170) + "\r\nd", 160, {repeat('c', 160), "d"}, {1}},
      {"a Ctrl-Z in the rest skipped",
       repeat('a', 280) + z + "b\r\nc",
       255,
       {repeat('a', 255)},
       {1}},
      {"a line end after a cut, far on",
       repeat('a', 383) + "\r\nb",
       255,
       {repeat('a', 255), "b"},
       {1}},
      {"CR and LF 128 bytes in", repeat('a', 127) + "\r\nb\r\n", 255, {repeat('a', 127), "b"}, {}},
      {"a CR 128 bytes in, then a CR",
       repeat('a', 127) + "\r\r\nb",
       255,
       {repeat('a', 127), "", "b"},
       {}},
      // A cut only where bytes of the line were skipped.
      {"short lines", "ab\r\ncd\r\n", 4, {"ab", "cd"}, {}},
      {"a line at the capacity", "abcd\r\nef", 4, {"abcd", "ef"}, {}},
      {"a line past it", "abcdef\r\ngh\r\n", 4, {"abcd", "gh"}, {1}},
      {"at the capacity, then the end", "abcd", 4, {"abcd"}, {}},
      {"past it, then the end", "abcde", 4, {"abcd"}, {1}},
      {"at the capacity, then a Ctrl-Z", "abcd" + z, 4, {"abcd"}, {}},
      {"past it, then a Ctrl-Z", "abcde" + z, 4, {"abcd"}, {1}},
      {"past it over many pieces", repeat('x', 70000) + "\r\ny", 4, {"xxxx", "y"}, {1}},
  };
  for (const Case& c : cases) {
    for (const bool text_method : {false, true}) {
      for (const Feeding& feeding : kFeedings) {
        SCOPED_TRACE(std::string(c.name) + ", " + feeding.name +
                     (text_method ? ", with the text method" : ""));
        const Result result = stream_text(c.bytes, *codec_of(c.capacity, text_method), feeding);
        EXPECT_EQ(result.out, lines_out(c.lines));
        EXPECT_EQ(result.notes.lines, static_cast<std::int64_t>(c.lines.size()));
        EXPECT_EQ(result.notes.cut.count, static_cast<std::int64_t>(c.cut.size()));
        if (!c.cut.empty()) {
          EXPECT_EQ(result.notes.cut.first, c.cut.front());
        }
      }
    }
  }
}

// What the stream finds of its text besides its lines, for the notices: lines ended by a CR
// alone, a last line without a line end, a Ctrl-Z and what follows it, a UTF-16 mark.
TEST(TextStream, NotesHowTheTextEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t lone_cr;  // count
    std::int64_t first_lone_cr;
    bool unended;
    bool unended_has_lf;
    std::int64_t control_z_line;  // 0 for no Ctrl-Z
    std::int64_t after_control_z;
    bool utf16_mark;
  };
  const std::string z = "\x1a";
  const Case cases[] = {
      {"plain lines", "a\r\nb\r\n", 0, 0, false, false, 0, 0, false},
      {"lone CRs", "a\r\nb\rc\rd\r\n", 2, 2, false, false, 0, 0, false},
      {"a lone CR last", "a\r", 1, 1, false, false, 0, 0, false},
      {"no line end", "a\r\nb", 0, 0, true, false, 0, 0, false},
      {"no line end, an LF in it", "a\nb", 0, 0, true, true, 0, 0, false},
      {"a Ctrl-Z at the end", "a\r\n" + z, 0, 0, false, false, 2, 0, false},
      {"a Ctrl-Z in a line", "a\r\nbc" + z + "de", 0, 0, true, false, 2, 2, false},
      {"a Ctrl-Z after a lone CR", "a\r" + z + "x", 1, 1, false, false, 2, 1, false},
      {"a Ctrl-Z first", z + "abc", 0, 0, false, false, 1, 3, false},
      {"a UTF-16 mark",
       std::string("\xFF\xFE"
                   "a\0\r\0",
                   6),
       1, 1, true, false, 0, 0, true},
      {"the other UTF-16 mark", std::string("\xFE\xFF\0a", 4), 0, 0, true, false, 0, 0, true},
      {"a mark's first byte, then a Ctrl-Z", "\xFF" + z + "\xFE", 0, 0, true, false, 1, 1, false},
  };
  for (const Case& c : cases) {
    for (const Feeding& feeding : kFeedings) {
      SCOPED_TRACE(std::string(c.name) + ", " + feeding.name);
      const Result result = stream_text(c.bytes, kKeepText<255>, feeding);
      EXPECT_EQ(result.notes.lone_cr.count, c.lone_cr);
      if (c.lone_cr > 0) {
        EXPECT_EQ(result.notes.lone_cr.first, c.first_lone_cr);
      }
      EXPECT_EQ(result.end.last_line_unended, c.unended);
      EXPECT_EQ(result.end.last_line_has_lf, c.unended_has_lf);
      EXPECT_EQ(result.end.control_z, c.control_z_line != 0);
      EXPECT_EQ(result.end.control_z_line, c.control_z_line);
      EXPECT_EQ(result.end.after_control_z, c.after_control_z);
      EXPECT_EQ(result.end.utf16_mark, c.utf16_mark);
    }
  }
}

bool operator==(const lineio::LineCount& a, const lineio::LineCount& b) {
  return a.count == b.count && a.first == b.first;
}

// Packing LF line ends, the text method reads the lines without a CR from the LF copy, and the
// line method the others: the lines, notes and ends are those of the line method alone.
TEST(TextStream, LfCopyGivesWhatTheLineMethodGives) {
  const std::string z = "\x1a";
  std::string long_text;  // past the copy's size, so that it takes the text in turns
  for (int i = 0; long_text.size() < 3 * kLfCopyBytes; ++i) {
    long_text += i % 50 == 0 ? repeat('w', 300) : "line " + std::to_string(i);
    long_text += i % 77 == 0 ? "\r\n" : i % 91 == 0 ? "\r" : "\n";
  }
  const std::string texts[] = {
      "a\nb\n",
      "a\n\nb",
      "a\r\nb\nc\rd\n",
      "\r\n\n\r",
      repeat('x', 300) + "\ny\n",
      repeat('x', 255) + "\n" + repeat('y', 256) + "\n",
      "a\nb" + z + "c\n",
      "a\n" + z,
      "\xFF\xFE" + std::string("a\0\n\0", 4),
      long_text,
  };
  for (const std::string& text : texts) {
    for (const Feeding& feeding : kFeedings) {
      SCOPED_TRACE(testing_support::hex(text.substr(0, 40)) + ", " + feeding.name);
      const Result lines = stream_text(text, kKeepText<255>, feeding, LineEnds::lf, false);
      const Result copied = stream_text(text, kKeepText<255>, feeding, LineEnds::lf, true);
      EXPECT_TRUE(copied.out == lines.out);
      EXPECT_EQ(copied.notes.lines, lines.notes.lines);
      EXPECT_TRUE(copied.notes.cut == lines.notes.cut);
      EXPECT_TRUE(copied.notes.lone_cr == lines.notes.lone_cr);
      EXPECT_EQ(copied.end.last_line_unended, lines.end.last_line_unended);
      EXPECT_EQ(copied.end.control_z_line, lines.end.control_z_line);
      EXPECT_EQ(copied.end.after_control_z, lines.end.after_control_z);
      EXPECT_EQ(copied.end.utf16_mark, lines.end.utf16_mark);
    }
  }
}

// A stream takes a new text after a reset, and no input once its text is done.
TEST(TextStream, ResetAndInputAfterTheEnd) {
  std::vector<std::uint8_t> out(1024 + lineio::kSpareBytes);
  TextStream stream;
  start_stream(stream, kKeepText<255>, {nullptr, 0, out.data(), 1024, nullptr});
  const std::string text = "ab\r\ncd";
  std::vector<std::uint8_t> dst(100);
  const auto run = [&](const std::string& bytes, StreamMode mode) {
    StreamIn in{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0};
    StreamOut to{dst.data(), dst.size(), 0};
    const StreamStatus status = run_stream(stream, to, in, mode);
    return std::make_pair(status, std::string(dst.begin(), dst.begin() + to.pos));
  };
  EXPECT_EQ(run(text, StreamMode::end), std::make_pair(StreamStatus::done, text + "\r\n"));
  EXPECT_EQ(run("x", StreamMode::end).first, StreamStatus::finished);
  EXPECT_EQ(run("", StreamMode::end), std::make_pair(StreamStatus::done, std::string()));
  reset_stream(stream);
  EXPECT_EQ(stream.notes.lines, 0);
  EXPECT_EQ(run("\xFF\xFEq", StreamMode::end),
            std::make_pair(StreamStatus::done, std::string("\xFF\xFEq\r\n")));
  EXPECT_TRUE(stream.end.utf16_mark);
}

}  // namespace
}  // namespace packtext::lib
