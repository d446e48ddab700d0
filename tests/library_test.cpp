// The C library against the programs: whole texts give the programs' bytes and the counts
// their notices say; a stream gives the same bytes for every way of cutting its input and
// every dst; a line gives what the line method gives; and the errors.

#include "lib/packtext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/built_programs.h"
#include "tests/line_examples.h"
#include "tests/test_support.h"

namespace packtext::testing_support {
namespace {

// The kinds of notes, in the order of their numbers.
constexpr int kNoteKinds[] = {PACKTEXT_NOTE_CUT,
                              PACKTEXT_NOTE_COMES_BACK_CUT,
                              PACKTEXT_NOTE_LINE_END_CHANGED,
                              PACKTEXT_NOTE_UNENDED_LAST_LINE,
                              PACKTEXT_NOTE_CTRL_Z,
                              PACKTEXT_NOTE_LF_IN_LINE,
                              PACKTEXT_NOTE_UTF16_MARK};

struct Note {
  std::uint64_t count = 0;
  std::uint64_t first_line = 0;
  bool operator==(const Note&) const = default;
};
using Notes = std::array<Note, std::size(kNoteKinds)>;

struct Result {
  int status = 0;
  std::string bytes;
  packtext_counts counts{};
  Notes notes{};
};

void read_notes(const packtext_stream* stream, Result& r) {
  packtext_stream_counts(stream, &r.counts);
  for (std::size_t k = 0; k < std::size(kNoteKinds); ++k) {
    EXPECT_EQ(
        packtext_stream_note(stream, kNoteKinds[k], &r.notes[k].count, &r.notes[k].first_line),
        PACKTEXT_OK);
  }
}

packtext_stream* make_stream(packtext_direction direction, int line_ends) {
  packtext_stream* stream = packtext_stream_create(direction);
  EXPECT_NE(stream, nullptr);
  EXPECT_EQ(packtext_stream_set(stream, PACKTEXT_LINE_ENDS, line_ends), PACKTEXT_OK);
  return stream;
}

// The whole-text form: packtext_pack or packtext_unpack with CR LF line ends, a stream's
// packtext_stream_turn with either.
Result whole(packtext_direction direction, const std::string& text, int line_ends = PACKTEXT_CRLF) {
  Result r;
  const std::size_t bound = direction == PACKTEXT_PACK ? packtext_pack_bound(text.size())
                                                       : packtext_unpack_bound(text.size());
  r.bytes.resize(bound);
  std::size_t size = 0;
  packtext_stream* stream = make_stream(direction, line_ends);
  r.status =
      packtext_stream_turn(stream, text.data(), text.size(), r.bytes.data(), r.bytes.size(), &size);
  r.bytes.resize(size);
  read_notes(stream, r);
  packtext_stream_free(stream);
  if (line_ends == PACKTEXT_CRLF) {
    // The functions of 1.0 give the same.
    std::string bytes(bound, '\0');
    packtext_counts counts{};
    const auto run = direction == PACKTEXT_PACK ? packtext_pack : packtext_unpack;
    EXPECT_EQ(run(text.data(), text.size(), bytes.data(), bytes.size(), &size, &counts), r.status);
    bytes.resize(size);
    EXPECT_TRUE(bytes == r.bytes);
    EXPECT_EQ(counts.exact, r.counts.exact);
  }
  return r;
}

// A stream fed pieces of random sizes up to most_in, with dsts up to most_out, and now and
// then a flush.
Result streamed(packtext_direction direction, const std::string& text, std::mt19937& rng,
                std::size_t most_in, std::size_t most_out, int line_ends = PACKTEXT_CRLF) {
  Result r;
  packtext_stream* stream = make_stream(direction, line_ends);
  std::uniform_int_distribution<std::size_t> in_size(0, most_in);
  std::uniform_int_distribution<std::size_t> out_size(1, most_out);
  std::size_t at = 0;
  std::vector<char> dst;
  for (int calls = 0;; ++calls) {
    const std::size_t piece = std::min(text.size() - at, in_size(rng));
    packtext_in in{text.data() + at, piece, 0};
    dst.assign(out_size(rng), '\0');
    packtext_out out{dst.data(), dst.size(), 0};
    const bool last = at + piece == text.size();
    const int mode = last ? PACKTEXT_END : calls % 7 == 3 ? PACKTEXT_FLUSH : PACKTEXT_CONTINUE;
    r.status = packtext_stream_run(stream, &out, &in, mode);
    r.bytes.append(dst.data(), out.pos);
    at += in.pos;
    if (r.status < 0 || (last && in.pos == piece && r.status == PACKTEXT_OK)) break;
    if (calls > 10000000) ADD_FAILURE() << "the stream makes no progress";
  }
  read_notes(stream, r);
  packtext_stream_free(stream);
  return r;
}

void expect_same(const Result& a, const Result& b) {
  EXPECT_EQ(a.status, b.status);
  EXPECT_TRUE(a.bytes == b.bytes) << hex(a.bytes.substr(0, 400)) << "\n"
                                  << hex(b.bytes.substr(0, 400));
  EXPECT_EQ(a.counts.lines, b.counts.lines);
  EXPECT_EQ(a.counts.cut_lines, b.counts.cut_lines);
  EXPECT_EQ(a.counts.first_cut_line, b.counts.first_cut_line);
  EXPECT_EQ(a.counts.exact, b.counts.exact);
  EXPECT_EQ(a.counts.ended_by_ctrl_z, b.counts.ended_by_ctrl_z);
  EXPECT_TRUE(a.notes == b.notes);
}

// Texts at the edges of the text rules and the capacities.
std::vector<std::string> edge_texts() {
  // 8 + 150 + 2 = 160 bytes, which just fits the capacity of 160 that the line test uses for
  // unpacking.
  const std::string grows = " of the " + repeat('z', 150) + "\xFE" + "q";
  // The runs of x, y and z sit on both sides of 160 and 255, the two line capacities. The last
  // text holds NUL bytes, so its length of 8 is given; without it the string would stop at the
  // first NUL. Its literal is split before the a, which would otherwise be read as another hex
  // digit of \xFE.
  return {"",
          "the cat\r\nprogram\r\n",
          "no line end",
          "a\rb\r\rc\r\n",
          "abc\r\r\nx\r\n",
          "one\r\n\x1atwo\r\n",
          std::string("ab\x1a") + "c",
          "one\r\n\x1a",
          "\x1a",
          "a\nb\n",
          repeat('x', 300) + "\r\n" + repeat('y', 255) + "\r\n" + repeat('z', 254) + "\xFB\r\n",
          repeat('x', 160) + "\r\n" + repeat('x', 161) + "\r\n" + grows + "\r\n",
          repeat("\xF9\x93" + repeat('z', 153) + "\r\n", 3),
          repeat('\xFB', 90) + "\r\n\xFA\xFA\xFA\x9C\r\n",
          repeat('q', 70000) + "\r\nafter a long line\r\n",
          std::string("\xFF\xFE"
                      "a\0\r\0\n\0",
                      8)};
}

// Runs a built program in a scratch folder of its own, with the input under the file name the
// program expects. The run result is overwritten on every call, so a caller must check the notices
// of one run before starting the next.
std::string read_output(const Program& program, const std::string& input, RunResult& run) {
  ScratchFolder folder;
  write_file(folder / program.input, input);
  run = run_in_folder(program.path, folder.path());
  return read_file(folder / program.output);
}

// Each text goes through the pack program and the library. What the program packed is then
// unpacked by both, so the unpacking half does not depend on the library's packing.
TEST(Library, WholeTextsAreThePrograms) {
  std::vector<std::string> texts = edge_texts();
  texts.push_back(read_file(SAMPLE_TEXT));
  for (const std::string& text : texts) {
    SCOPED_TRACE(hex(text.substr(0, 60)));
    RunResult run;
    const std::string packed = read_output(kPack, text, run);
    const Result p = whole(PACKTEXT_PACK, text);
    EXPECT_EQ(p.status, PACKTEXT_OK);
    EXPECT_TRUE(p.bytes == packed);
    // exact is the notice's silence.
    EXPECT_EQ(p.counts.exact == 1, run.errors.empty()) << run.errors;
    EXPECT_EQ(p.counts.cut_lines > 0, run.errors.find("255 bytes") != std::string::npos);
    // Holds wherever the Ctrl-Z stands in these texts: at the start of a line, inside one or as
    // the last byte.
    EXPECT_EQ(p.counts.ended_by_ctrl_z == 1, text.find('\x1a') != std::string::npos);

    const std::string restored = read_output(kUnpack, packed, run);
    const Result u = whole(PACKTEXT_UNPACK, packed);
    EXPECT_EQ(u.status, PACKTEXT_OK);
    EXPECT_TRUE(u.bytes == restored);
    EXPECT_EQ(u.counts.exact == 1, run.errors.empty()) << run.errors;
    if (u.counts.cut_lines > 0) {
      // The notice has to name the same line as first_cut_line, so the library's line numbering is
      // held to the program's.
      EXPECT_NE(run.errors.find("line " + std::to_string(u.counts.first_cut_line) + " of w.w"),
                std::string::npos)
          << run.errors;
    }
  }
}

// A random text of lines about the capacities, with code bytes, lone CRs and LFs and now and
// then a Ctrl-Z.
std::string random_edge_text(std::mt19937& rng) {
  static const std::string kPieces[] = {" of the ", "the ", "program", "x",    " ",
                                        "\xF9",     "\xFB", "\xFE",    "\x97", "\n"};
  const int lengths[] = {0, 5, 40, 150, 160, 161, 170, 254, 255, 256, 600};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::string text;
  const int lines = std::uniform_int_distribution<int>(1, 40)(rng);
  for (int i = 0; i < lines; ++i) {
    const int length =
        lengths[std::uniform_int_distribution<std::size_t>(0, std::size(lengths) - 1)(rng)];
    std::string line;
    while (static_cast<int>(line.size()) < length) line += kPieces[piece(rng)];
    // Pieces are up to 8 bytes long and may overshoot, so the line is trimmed to the exact length.
    // With length 5, " of the " becomes " of t".
    line.resize(static_cast<std::size_t>(length));
    text += line;
    // Of 41 equally likely values, 0 gives a Ctrl-Z, 1 to 3 a lone CR, 4 and 5 no line end, so
    // that the next line joins this one, and the other 35 a CR LF.
    const int end = std::uniform_int_distribution<int>(0, 40)(rng);
    text += end == 0 ? "\x1a" : end < 4 ? "\r" : end < 6 ? "" : "\r\n";
  }
  return text;
}

TEST(Library, StreamsGiveTheSameBytesHoweverCut) {
  std::mt19937 rng(23);
  std::vector<std::string> texts = edge_texts();
  for (int i = 0; i < 60; ++i) texts.push_back(random_edge_text(rng));
  const std::size_t sizes[][2] = {{1, 1}, {7, 3}, {300, 40}, {5000, 70000}, {200000, 200000}};
  for (const packtext_direction direction : {PACKTEXT_PACK, PACKTEXT_UNPACK}) {
    for (std::size_t t = 0; t < texts.size(); ++t) {
      // Unpacking is tried on packed texts and on texts that were never packed alike.
      const std::string text = direction == PACKTEXT_UNPACK && t % 2 == 0
                                   ? whole(PACKTEXT_PACK, texts[t]).bytes
                                   : texts[t];
      const Result expected = whole(direction, text);
      for (const auto& [most_in, most_out] : sizes) {
        if (most_in == 1 && text.size() > 3000) continue;  // byte by byte, for the short texts
        SCOPED_TRACE(testing::Message()
                     << (direction == PACKTEXT_PACK ? "pack" : "unpack") << " text " << t
                     << ", pieces " << most_in << ", dsts " << most_out);
        expect_same(streamed(direction, text, rng, most_in, most_out), expected);
      }
    }
  }
}

// A flush gives every whole line taken, also one whose CR is the last byte so far; whether an
// LF follows it is in the counts once the next byte comes.
TEST(Library, AFlushGivesEveryWholeLine) {
  struct Case {
    const char* first;  // flushed
    const char* then;   // to the end
    const char* given;  // by the flush
    int exact;
  };
  const Case cases[] = {
      {"abc\r\nde", "f\r\n", "abc\r\n", 1}, {"abc\r", "\nx\r\n", "abc\r\n", 1},
      {"abc\r", "x\r\n", "abc\r\n", 0},  // a CR alone
      {"abc\r", "", "abc\r\n", 0},          {"abc", "\r\n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(std::string(c.first) + c.then));
    packtext_stream* stream = packtext_stream_create(PACKTEXT_PACK);
    ASSERT_NE(stream, nullptr);
    std::string dst(100, '\0');
    packtext_in in{c.first, std::strlen(c.first), 0};
    packtext_out out{dst.data(), dst.size(), 0};
    EXPECT_EQ(packtext_stream_run(stream, &out, &in, PACKTEXT_FLUSH), PACKTEXT_OK);
    EXPECT_EQ(dst.substr(0, out.pos), c.given);
    std::string all = dst.substr(0, out.pos);
    in = {c.then, std::strlen(c.then), 0};
    out.pos = 0;
    EXPECT_EQ(packtext_stream_run(stream, &out, &in, PACKTEXT_END), PACKTEXT_OK);
    all += dst.substr(0, out.pos);
    packtext_counts counts{};
    packtext_stream_counts(stream, &counts);
    const Result expected = whole(PACKTEXT_PACK, std::string(c.first) + c.then);
    EXPECT_EQ(all, expected.bytes);
    EXPECT_EQ(counts.exact, c.exact);
    EXPECT_EQ(counts.exact, expected.counts.exact);
    packtext_stream_free(stream);
  }
}

// Nothing is shared between streams: many at once on threads of their own give each the bytes
// of one alone.
TEST(Library, StreamsOnThreadsOfTheirOwn) {
  const std::string text = read_file(SAMPLE_TEXT) + repeat('x', 300) + "\r\nlast";
  const Result expected = whole(PACKTEXT_PACK, text);
  constexpr int kThreads = 8;
  // The results have their final size before a thread starts and each thread writes only its own
  // element, so no lock is needed.
  std::vector<Result> results(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it. The results and the text are
    // captured by reference and outlive the threads, which are joined below. Seeding with t cuts
    // the input differently on each thread.
    threads.emplace_back([&results, &text, t] {
      std::mt19937 rng(static_cast<unsigned>(t));
      for (int round = 0; round < 20; ++round)
        results[t] = streamed(PACKTEXT_PACK, text, rng, 700, 300);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Result& result : results) expect_same(result, expected);
}

TEST(Library, LinesAreTheLineMethods) {
  std::mt19937 rng(230);
  for (int i = 0; i < 300; ++i) {
    const std::string line = random_text_line(rng, 300);
    const struct {
      int (*run)(const void*, size_t, void*, size_t, int*);
      int capacity;
      bool (*reference)(lineio::BoundedLine&);
    } ways[] = {{packtext_pack_line, 255, codec_contract::kPackCodec.reference},
                {packtext_unpack_line, 160, codec_contract::kUnpackCodec.reference}};
    for (const auto& way : ways) {
      const auto [expected, expected_cut] = converted_and_cut(line, way.capacity, way.reference);
      std::string out(255, '\0');
      int cut = -1;
      const int n = way.run(line.data(), line.size(), out.data(), out.size(), &cut);
      ASSERT_GE(n, 0);
      out.resize(static_cast<std::size_t>(n));
      // A line longer than the capacity is cut when it is read, as the programs read it.
      const bool cut_at_reading = line.size() > static_cast<std::size_t>(way.capacity);
      EXPECT_EQ(hex(out), expected);
      EXPECT_EQ(cut == 1, expected_cut || cut_at_reading);
    }
  }
}

// What a text holds, kind by kind, with each line-end setting: the same by the whole-text form
// and by streams cut anywhere, and exact just where no note of the first five kinds stands.
TEST(Library, NotesOfATextKindByKind) {
  struct Case {
    const char* name;
    std::string text;
    int line_ends;
    std::vector<std::pair<int, Note>> notes;  // the kinds that hold any
  };
  const std::string z = "\x1a";
  const Case cases[] = {
      {"plain lines", "a\r\nb\r\n", PACKTEXT_CRLF, {}},
      {"plain lines, with LF", "a\nb\n", PACKTEXT_LF, {}},
      {"an LF text read with CR LF line ends",
       "a\nb\n",
       PACKTEXT_CRLF,
       {{PACKTEXT_NOTE_UNENDED_LAST_LINE, {1, 1}}, {PACKTEXT_NOTE_LF_IN_LINE, {1, 1}}}},
      {"an LF in a line of a CR LF text",
       "a\r\nx\ny\r\nb\nc\r\n",
       PACKTEXT_CRLF,
       {{PACKTEXT_NOTE_LF_IN_LINE, {2, 2}}}},
      {"a CR alone", "a\rb\r\n", PACKTEXT_CRLF, {{PACKTEXT_NOTE_LINE_END_CHANGED, {1, 1}}}},
      {"a CR alone and a CR LF, with LF",
       "a\nb\rc\r\nd\n",
       PACKTEXT_LF,
       {{PACKTEXT_NOTE_LINE_END_CHANGED, {2, 2}}}},
      {"no line end", "a\r\nb", PACKTEXT_CRLF, {{PACKTEXT_NOTE_UNENDED_LAST_LINE, {1, 2}}}},
      {"no line end, with LF", "a\nb", PACKTEXT_LF, {{PACKTEXT_NOTE_UNENDED_LAST_LINE, {1, 2}}}},
      {"a Ctrl-Z", "a\r\n" + z + "bc", PACKTEXT_CRLF, {{PACKTEXT_NOTE_CTRL_Z, {2, 2}}}},
      {"a Ctrl-Z at the end", "a\n" + z, PACKTEXT_LF, {{PACKTEXT_NOTE_CTRL_Z, {0, 2}}}},
      {"a line past 255 bytes",
       "a\r\n" + repeat('x', 300) + "\r\n",
       PACKTEXT_CRLF,
       {{PACKTEXT_NOTE_CUT, {1, 2}}}},
      {"a line past 160 bytes",
       repeat('x', 170) + "\n" + repeat('y', 171) + "\n",
       PACKTEXT_LF,
       {{PACKTEXT_NOTE_COMES_BACK_CUT, {2, 1}}}},
      {"161 packed bytes that come back whole", repeat('x', 159) + "\xFA\r\n", PACKTEXT_CRLF, {}},
      {"a UTF-16 mark",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0",
                   8),
       PACKTEXT_CRLF,
       {{PACKTEXT_NOTE_LINE_END_CHANGED, {1, 1}},
        {PACKTEXT_NOTE_UNENDED_LAST_LINE, {1, 2}},
        {PACKTEXT_NOTE_LF_IN_LINE, {1, 2}},
        {PACKTEXT_NOTE_UTF16_MARK, {1, 1}}}},
  };
  std::mt19937 rng(33);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Notes expected{};
    for (const auto& [kind, note] : c.notes) expected[static_cast<std::size_t>(kind - 1)] = note;
    const Result r = whole(PACKTEXT_PACK, c.text, c.line_ends);
    EXPECT_TRUE(r.notes == expected);
    const bool exact = std::all_of(expected.begin(), expected.begin() + 5,
                                   [](const Note& n) { return n.first_line == 0; });
    EXPECT_EQ(r.counts.exact == 1, exact);
    for (const auto& [most_in, most_out] : {std::pair<std::size_t, std::size_t>{1, 1}, {3, 300}}) {
      expect_same(streamed(PACKTEXT_PACK, c.text, rng, most_in, most_out, c.line_ends), r);
    }
  }
}

// A random text about the capacities, of lines that end with CR LF, LF or a CR alone, with code
// bytes and phrases, now and then without an end or with a Ctrl-Z.
std::string random_mixed_text(std::mt19937& rng) {
  static const std::string kPieces[] = {" of the ", "the ", "program", "x",    " ",
                                        "\xF9",     "\xFA", "\xFE",    "\x97", "@"};
  const int lengths[] = {0, 3, 40, 40, 40, 150, 158, 159, 160, 161, 254, 256};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::string text;
  const int lines = std::uniform_int_distribution<int>(1, 4)(rng);
  for (int i = 0; i < lines; ++i) {
    const int length =
        lengths[std::uniform_int_distribution<std::size_t>(0, std::size(lengths) - 1)(rng)];
    std::string line;
    while (static_cast<int>(line.size()) < length) line += kPieces[piece(rng)];
    line.resize(static_cast<std::size_t>(length));
    text += line;
    const int end = std::uniform_int_distribution<int>(0, 80)(rng);
    text += end == 0 ? "\x1a" : end < 3 ? "" : end < 5 ? "\r" : end < 40 ? "\n" : "\r\n";
  }
  return text;
}

// Exact means what it says, with either line ends: unpacking with the same setting gives the
// text back byte for byte just when the packer said it would. And a stream cut anywhere gives
// what the whole-text form gives, in both directions.
TEST(Library, ExactMeansTheRoundTrip) {
  std::mt19937 rng(20270104);
  int exact = 0;
  int inexact = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random_mixed_text(rng);
    for (const int line_ends : {PACKTEXT_CRLF, PACKTEXT_LF}) {
      SCOPED_TRACE(testing::Message() << "text " << i << (line_ends == PACKTEXT_LF ? ", LF" : "")
                                      << ": " << hex(text.substr(0, 300)));
      const Result packed = whole(PACKTEXT_PACK, text, line_ends);
      ASSERT_EQ(packed.status, PACKTEXT_OK);
      const Result restored = whole(PACKTEXT_UNPACK, packed.bytes, line_ends);
      ASSERT_EQ(restored.status, PACKTEXT_OK);
      EXPECT_EQ(packed.counts.exact == 1, restored.bytes == text);
      (packed.counts.exact == 1 ? exact : inexact) += 1;
      if (i % 10 == 0) {
        expect_same(streamed(PACKTEXT_PACK, text, rng, 40, 300, line_ends), packed);
        expect_same(streamed(PACKTEXT_UNPACK, packed.bytes, rng, 40, 300, line_ends), restored);
      }
    }
  }
  // Both answers come up often enough to mean something.
  EXPECT_GT(exact, 400);
  EXPECT_GT(inexact, 400);
}

TEST(Library, Errors) {
  const std::string text = "the cat\r\nprogram\r\n";
  std::string dst(64, '#');
  std::size_t size = 0;
  // A dst too small: refused, and nothing written past its capacity.
  EXPECT_EQ(packtext_pack(text.data(), text.size(), dst.data(), 5, &size, nullptr),
            PACKTEXT_ERROR_DST_TOO_SMALL);
  EXPECT_EQ(dst.substr(5), std::string(59, '#'));
  EXPECT_EQ(packtext_pack(nullptr, 1, dst.data(), dst.size(), &size, nullptr),
            PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_pack(text.data(), text.size(), dst.data(), dst.size(), nullptr, nullptr),
            PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_pack_line(text.data(), 7, dst.data(), 2, nullptr),
            PACKTEXT_ERROR_DST_TOO_SMALL);
  EXPECT_EQ(packtext_pack_bound(SIZE_MAX), 0u);
  EXPECT_EQ(packtext_unpack_bound(SIZE_MAX / 2), 0u);

  packtext_stream* stream = packtext_stream_create(PACKTEXT_PACK);
  ASSERT_NE(stream, nullptr);
  packtext_in in{text.data(), text.size(), text.size() + 1};
  packtext_out out{dst.data(), dst.size(), 0};
  EXPECT_EQ(packtext_stream_run(stream, &out, &in, PACKTEXT_END), PACKTEXT_ERROR_ARGUMENT);
  in.pos = 0;
  EXPECT_EQ(packtext_stream_run(stream, &out, &in, 7), PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_stream_run(stream, &out, &in, PACKTEXT_END), PACKTEXT_OK);
  EXPECT_EQ(dst.substr(0, out.pos),
            "\xFC\xA6"
            "at\r\n\xFA\x9C\r\n");
  // Input after the end, until a reset.
  in.pos = 0;
  EXPECT_EQ(packtext_stream_run(stream, &out, &in, PACKTEXT_END), PACKTEXT_ERROR_FINISHED);
  packtext_stream_reset(stream);
  out.pos = 0;
  EXPECT_EQ(packtext_stream_run(stream, &out, &in, PACKTEXT_END), PACKTEXT_OK);
  EXPECT_EQ(out.pos, 10u);
  packtext_stream_free(stream);
  stream = nullptr;

  // No input and no dst are allowed where nothing is to be read or written.
  EXPECT_EQ(packtext_pack(nullptr, 0, nullptr, 0, &size, nullptr), PACKTEXT_OK);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(packtext_pack(text.data(), 3, nullptr, 0, &size, nullptr),
            PACKTEXT_ERROR_DST_TOO_SMALL);
  EXPECT_EQ(packtext_unpack(nullptr, 0, nullptr, 0, &size, nullptr), PACKTEXT_OK);
  EXPECT_EQ(packtext_stream_create(2), nullptr);
  EXPECT_EQ(packtext_stream_create(-1), nullptr);
  stream = packtext_stream_create(PACKTEXT_UNPACK);
  ASSERT_NE(stream, nullptr);
  in = {nullptr, 0, 0};
  out = {nullptr, 0, 0};
  EXPECT_EQ(packtext_stream_run(stream, &out, &in, PACKTEXT_CONTINUE), PACKTEXT_OK);
  // Settings on a new stream only, known ones alone; notes of known kinds alone.
  EXPECT_EQ(packtext_stream_set(stream, PACKTEXT_LINE_ENDS, PACKTEXT_LF), PACKTEXT_ERROR_ARGUMENT);
  packtext_stream_reset(stream);
  EXPECT_EQ(packtext_stream_set(stream, PACKTEXT_LINE_ENDS, 2), PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_stream_set(stream, 0, PACKTEXT_LF), PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_stream_set(nullptr, PACKTEXT_LINE_ENDS, PACKTEXT_LF), PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_stream_set(stream, PACKTEXT_LINE_ENDS, PACKTEXT_LF), PACKTEXT_OK);
  std::uint64_t count = 7;
  EXPECT_EQ(packtext_stream_note(stream, 0, &count, nullptr), PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_stream_note(stream, 8, &count, nullptr), PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(packtext_stream_note(nullptr, PACKTEXT_NOTE_CUT, &count, nullptr),
            PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_stream_note(stream, PACKTEXT_NOTE_CUT, nullptr, nullptr), PACKTEXT_OK);
  EXPECT_EQ(packtext_stream_turn(stream, nullptr, 1, dst.data(), dst.size(), &size),
            PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_stream_turn(stream, text.data(), 1, dst.data(), dst.size(), nullptr),
            PACKTEXT_ERROR_ARGUMENT);
  EXPECT_EQ(packtext_stream_turn(nullptr, text.data(), 1, dst.data(), dst.size(), &size),
            PACKTEXT_ERROR_ARGUMENT);
  // A turn resets the stream and keeps its settings: its text is unpacked to LF.
  EXPECT_EQ(packtext_stream_turn(stream, "\xFA\x9C\r\n", 4, dst.data(), dst.size(), &size),
            PACKTEXT_OK);
  EXPECT_EQ(dst.substr(0, size), "program\n");
  packtext_stream_free(stream);

  for (const int status :
       {PACKTEXT_OK, PACKTEXT_MORE_OUTPUT, PACKTEXT_ERROR_DST_TOO_SMALL, PACKTEXT_ERROR_ARGUMENT,
        PACKTEXT_ERROR_FINISHED, PACKTEXT_ERROR_MEMORY}) {
    EXPECT_STRNE(packtext_status_text(status), packtext_status_text(-100)) << status;
  }
}

}  // namespace
}  // namespace packtext::testing_support
