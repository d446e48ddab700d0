// The built programs in a user's hands: an output that is the input by another name, the mode
// of a new output, arguments, the notice of lines cut at a capacity, and closed standard
// handles.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/argument_cases.h"
#include "tests/built_programs.h"
#include "tests/test_support.h"

namespace packtext::testing_support {
namespace {

// Each way of naming the input again: the output must be refused before anything is emptied.
TEST(SafetyTest, AnOutputThatIsTheInputIsRefused) {
  struct Alias {
    const char* kind;
    void (*make)(const std::string& input, const std::string& output);
  };
  const Alias aliases[] = {
      {"symbolic link",
       [](const std::string& input, const std::string& output) {
         ASSERT_EQ(symlink(input.c_str(), output.c_str()), 0);
       }},
      {"hard link",
       [](const std::string& input, const std::string& output) {
         ASSERT_EQ(link(input.c_str(), output.c_str()), 0);
       }},
      {"the input's open handle",
       [](const std::string&, const std::string& output) {
         // The program's first file after its standard handles.
         ASSERT_EQ(symlink("/proc/self/fd/3", output.c_str()), 0);
       }},
      {"a link to a link",
       [](const std::string& input, const std::string& output) {
         ASSERT_EQ(symlink(input.c_str(), (output + ".via").c_str()), 0);
         ASSERT_EQ(symlink((output + ".via").c_str(), output.c_str()), 0);
       }},
  };
  for (const Program* program : kPrograms) {
    for (const Alias& alias : aliases) {
      SCOPED_TRACE(std::string(program->name) + ", " + alias.kind);
      ScratchFolder folder;
      write_file(folder / program->input, input_text(*program));
      alias.make(folder / program->input, folder / program->output);
      expect_report(run_in_folder(program->path, folder.path()), 5, *program);
      EXPECT_EQ(read_file(folder / program->input), input_text(*program));
    }
  }
}

// Nothing is emptied or fed back through a device, so it may stand for both files.
TEST(SafetyTest, ADeviceMayBeBothInputAndOutput) {
  for (const Program* program : kPrograms) {
    SCOPED_TRACE(program->name);
    ScratchFolder folder;
    ASSERT_EQ(symlink("/dev/null", (folder / program->input).c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (folder / program->output).c_str()), 0);
    const RunResult result = run_in_folder(program->path, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "");
  }
}

TEST(SafetyTest, AFifoThatIsTheInputIsRefused) {
  std::signal(SIGPIPE, SIG_IGN);  // the writer may find the program gone
  ScratchFolder folder;
  ASSERT_EQ(mkfifo((folder / "q.q").c_str(), 0600), 0);
  ASSERT_EQ(symlink("q.q", (folder / "w.w").c_str()), 0);
  std::thread writer([&folder] {
    const int handle = open((folder / "q.q").c_str(), O_WRONLY);
    const std::string text = "the cat\r\n";
    const ssize_t written = write(handle, text.data(), text.size());
    EXPECT_TRUE(written == static_cast<ssize_t>(text.size()) || (written < 0 && errno == EPIPE))
        << written;
    close(handle);
  });
  const RunResult result = run_in_folder(kPack.path, folder.path());
  writer.join();
  expect_report(result, 5, kPack);
}

// Links to the standard handles are written through, so the programs work in a pipeline.
TEST(SafetyTest, StreamingThroughTheStandardHandles) {
  const std::string text = read_file(SAMPLE_TEXT);
  ScratchFolder folder;
  write_file(folder / "q.q", text);
  ASSERT_EQ(run_in_folder(kPack.path, folder.path()).status, 0);
  const std::string packed = read_file(folder / "w.w");
  const struct {
    const Program* program;
    const std::string& input;
    const std::string& output;
  } cases[] = {{&kPack, text, packed}, {&kUnpack, packed, text}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program->name);
    ScratchFolder streaming;
    write_file(streaming / "input", c.input);
    ASSERT_EQ(symlink("/dev/stdin", (streaming / c.program->input).c_str()), 0);
    ASSERT_EQ(symlink("/dev/stdout", (streaming / c.program->output).c_str()), 0);
    RunOptions options;
    // The program's own words: a launcher and its arguments, where the build has one.
    options.prefix = {"/bin/sh", "-c", R"(cat input | "$0" "$@" | cat)"};
    const RunResult result = run_in_folder(c.program->path, streaming.path(), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.output == c.output) << result.output.size() << " bytes";
    EXPECT_EQ(result.errors, "");
  }
}

// When standard output leads to the output file, a report there would land in the data: it
// goes to standard error, with its words, also when the output was not opened yet.
TEST(SafetyTest, AReportNeverLandsInTheData) {
  struct Case {
    const char* name;
    bool input_fails;  // a missing input, or one that fails at its first read
    const char* run;   // the shell words that run the program
    const char* data;  // where its output goes
    int number;
  };
  const Case cases[] = {
      {"into a pipe, the input missing", false, R"({ "$0" "$@"; echo $? > status; } | cat > data)",
       "data", 2},
      {"into a pipe, a failed read", true, R"({ "$0" "$@"; echo $? > status; } | cat > data)",
       "data", 161},
      {"into the output itself, the input missing", false, R"("$0" "$@" > w.w; echo $? > status)",
       "w.w", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    if (c.input_fails) {
      ASSERT_EQ(symlink("/proc/self/mem", (folder / "q.q").c_str()), 0);
    }
    if (std::string(c.data) != "w.w") {
      ASSERT_EQ(symlink("/dev/stdout", (folder / "w.w").c_str()), 0);
    }
    RunOptions options;
    options.prefix = {"/bin/sh", "-c", c.run};
    const RunResult result = run_in_folder(kPack.path, folder.path(), options);
    EXPECT_EQ(read_file(folder / "status"), std::to_string(c.number) + "\n");
    EXPECT_EQ(result.output, "");
    const std::string data = read_file(folder / c.data);
    EXPECT_EQ(data.find("Runtime error"), std::string::npos) << data;
    EXPECT_EQ(result.errors.rfind("Runtime error ", 0), 0u) << result.errors;
    EXPECT_NE(result.errors.find("\r\npack: cannot "), std::string::npos) << result.errors;
  }
}

// A symbolic link to nothing as the output is refused, as cp refuses it: written through, it
// would make a file wherever it points, which in a shared folder another user chooses.
TEST(SafetyTest, ALinkToNothingIsNoOutput) {
  for (const Program* program : kPrograms) {
    for (const char* target : {"made", "elsewhere/made"}) {
      SCOPED_TRACE(std::string(program->name) + " -> " + target);
      ScratchFolder folder;
      write_file(folder / program->input, input_text(*program));
      ASSERT_EQ(symlink(target, (folder / program->output).c_str()), 0);
      const RunResult result = run_in_folder(program->path, folder.path());
      expect_report(result, 5, *program);
      EXPECT_NE(result.errors.find("is a link to nothing"), std::string::npos) << result.errors;
      EXPECT_EQ(read_file(folder / "made"), "<missing>");
      EXPECT_EQ(read_file(folder / "elsewhere/made"), "<missing>");
    }
  }
}

// A disk named as both files would be written over while it is read: refused by the device it
// stands for, whatever node names it.
TEST(SafetyTest, ABlockDeviceThatIsTheInputIsRefused) {
  ScratchFolder folder;
  write_file(folder / "disk", input_text(kPack) + std::string(64 * 1024, '\0'));
  RunOptions attach;
  attach.prefix = {"/bin/sh", "-c", "losetup --find --show disk > device 2>/dev/null"};
  const RunResult attached = run_in_folder("", folder.path(), attach);
  std::string device = read_file(folder / "device");
  if (attached.status != 0 || device.empty()) GTEST_SKIP() << "no loop device here";
  device.pop_back();  // the line end
  struct stat node {};
  ASSERT_EQ(stat(device.c_str(), &node), 0);
  const std::string second = folder / "second";
  const bool has_second = mknod(second.c_str(), S_IFBLK | 0600, node.st_rdev) == 0;
  for (const bool by_second : {false, true}) {
    if (by_second && !has_second) continue;
    SCOPED_TRACE(by_second ? "another node" : "the same node");
    unlink((folder / "q.q").c_str());
    unlink((folder / "w.w").c_str());
    ASSERT_EQ(symlink(device.c_str(), (folder / "q.q").c_str()), 0);
    ASSERT_EQ(symlink((by_second ? second : device).c_str(), (folder / "w.w").c_str()), 0);
    const RunResult result = run_in_folder(kPack.path, folder.path());
    expect_report(result, 5, kPack);
    EXPECT_NE(result.errors.find("w.w is q.q under another name"), std::string::npos);
  }
  RunOptions detach;
  detach.prefix = {"/bin/sh", "-c", "losetup --detach " + device};
  run_in_folder("", folder.path(), detach);
  EXPECT_EQ(read_file(folder / "disk").substr(0, input_text(kPack).size()), input_text(kPack));
}

// Help and version that cannot be written are a failure, as for cp --version > /dev/full.
TEST(SafetyTest, HelpThatCannotBeWrittenFails) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    ScratchFolder folder;
    RunOptions options;
    options.prefix = {"/bin/sh", "-c", R"("$0" "$@" > /dev/full)"};
    options.arguments = {option};
    const RunResult result = run_in_folder(kPack.path, folder.path(), options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "pack: cannot write to standard output: disk full (101)\n");
  }
}

mode_t mode_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// A new output is no more open than its input, with owner read and write; the umask still
// applies. An existing output keeps its mode.
TEST(SafetyTest, ModeOfTheOutput) {
  struct Case {
    mode_t input;
    mode_t existing;  // 0: no output yet
    mode_t expected;
  };
  const Case cases[] = {
      {0600, 0, 0600}, {0640, 0, 0640}, {0644, 0, 0644},
      {0444, 0, 0644}, {0666, 0, 0644}, {0600, 0664, 0664},
  };
  const mode_t old_umask = umask(022);
  for (const Program* program : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << program->name << ", input " << std::oct << c.input
                                      << ", existing output " << c.existing);
      ScratchFolder folder;
      write_file(folder / program->input, input_text(*program));
      ASSERT_EQ(chmod((folder / program->input).c_str(), c.input), 0);
      if (c.existing != 0) {
        write_file(folder / program->output, "old");
        ASSERT_EQ(chmod((folder / program->output).c_str(), c.existing), 0);
      }
      EXPECT_EQ(run_in_folder(program->path, folder.path()).status, 0);
      EXPECT_EQ(mode_of(folder / program->output), c.expected);
    }
  }
  umask(old_umask);
}

// Arguments are answered before any file is opened: the files stay as they were, and no
// output is made where there was none.
TEST(SafetyTest, ArgumentsTouchNoFile) {
  for (const Program* program : kPrograms) {
    for (const ArgumentCase& c : kArgumentCases) {
      for (const bool with_files : {true, false}) expect_argument_answer(*program, c, with_files);
    }
  }
}

TEST(SafetyTest, HelpSaysWhatTheProgramReadsAndWrites) {
  ScratchFolder folder;
  RunOptions options;
  options.arguments = {"--help"};
  const std::string pack_help = run_in_folder(kPack.path, folder.path(), options).output;
  EXPECT_NE(pack_help.find("q.q"), std::string::npos) << pack_help;
  EXPECT_NE(pack_help.find("w.w"), std::string::npos) << pack_help;
  EXPECT_NE(pack_help.find("man pack"), std::string::npos) << pack_help;
  const std::string unpack_help = run_in_folder(kUnpack.path, folder.path(), options).output;
  EXPECT_NE(unpack_help.find("e.e"), std::string::npos) << unpack_help;
  EXPECT_NE(unpack_help.find("man unpack"), std::string::npos) << unpack_help;
}

// The notice of cut lines: the bytes written stay those of the cut, the status 0, and only
// standard error tells.
TEST(SafetyTest, CutLinesAreTold) {
  std::string long_run;  // lines that go through the programs' run-at-a-time path
  for (int i = 1; i <= 9000; ++i) {
    if (i == 5000) {
      long_run += repeat('x', 254) + "\xFB\r\n";  // doubling pushes a byte out
    } else if (i == 7000) {
      long_run += repeat('y', 300) + "\r\n";
    } else {
      long_run += "the cat\r\n";
    }
  }
  std::string lf_text;
  while (lf_text.size() < 400) lf_text += "a line of a Unix text file\n";
  const std::string grows = "\xF9\x93" + repeat('z', 153);  // restores to 161 bytes
  struct Case {
    const char* name;
    const Program* program;
    std::string input;
    const char* errors;
  };
  const Case cases[] = {
      {"nothing cut", &kPack, read_file(SAMPLE_TEXT), ""},
      {"a line at the capacity", &kPack, repeat('x', 255) + "\r\n",
       "pack: 1 line will not fit in unpack's 160 bytes and will come back cut: line 1 of q.q.\n"},
      {"a line past it", &kPack, "the cat\r\n" + repeat('x', 300) + "\r\nlast\r\n",
       "pack: 1 line did not fit in 255 bytes and was cut: line 2 of q.q.\n"},
      {"LF line ends", &kPack, lf_text,
       "pack: 1 line did not fit in 255 bytes and was cut: line 1 of q.q.\n"
       "pack: the last line of q.q, line 1, has no line end and will come back with CR LF.\n"
       "pack: q.q seems to have LF line ends; make them CR LF first, for example with: "
       "unix2dos -n FILE q.q\n"},
      {"cuts in a long run", &kPack, long_run,
       "pack: 2 lines did not fit in 255 bytes and were cut; the first is line 5000 of q.q.\n"},
      {"nothing cut", &kUnpack, repeat('y', 160) + "\r\n", ""},
      {"a packed line past 160", &kUnpack, "x\r\n" + repeat('y', 170) + "\r\n",
       "unpack: 1 line did not fit in 160 bytes and was cut: line 2 of w.w.\n"},
      {"growth past 160", &kUnpack, repeat("x\r\n" + grows + "\r\n", 3000),
       "unpack: 3000 lines did not fit in 160 bytes and were cut; the first is line 2 of w.w.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program->name) + ", " + c.name);
    ScratchFolder folder;
    write_file(folder / c.program->input, c.input);
    const RunResult result = run_in_folder(c.program->path, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
  }
}

// pack's promise: it says nothing exactly when unpack gives q.q back byte for byte, and
// otherwise one line for each way in which it will not.
void expect_promise_kept(const std::string& text, const std::string& notes) {
  ScratchFolder folder;
  write_file(folder / "q.q", text);
  const RunResult packed = run_in_folder(kPack.path, folder.path());
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(packed.output, "");
  EXPECT_EQ(packed.errors, notes);
  ASSERT_EQ(run_in_folder(kUnpack.path, folder.path()).status, 0);
  EXPECT_EQ(read_file(folder / "e.e") == text, packed.errors.empty()) << hex(text);
}

TEST(SafetyTest, PackTellsEachWayTheTextWillNotComeBack) {
  // Lines in the middle of a long text go through the programs' run-at-a-time path.
  const auto long_text = [](const std::vector<std::pair<int, std::string>>& lines) {
    std::string text;
    auto next = lines.begin();
    for (int i = 1; i <= 9000; ++i) {
      if (next != lines.end() && next->first == i) {
        text += (next++)->second;
      } else {
        text += "the cat\r\n";
      }
    }
    return text;
  };
  const std::string grows = " of the " + repeat('z', 150) + "\xFE" + "q";  // 160 bytes
  struct Case {
    const char* name;
    std::string text;
    const char* notes;
  };
  const Case cases[] = {
      {"lone LFs", "ab\ncd\r\n\nef\r\n", ""},
      {"code bytes that fit", "\xFA program \xF9\r\n\xFE\xFE\r\n", ""},
      {"a line of 160 bytes", repeat('x', 160) + "\r\n", ""},
      {"nothing", "", ""},
      {"a line of 161 bytes", "a\r\n" + repeat('x', 161) + "\r\n",
       "pack: 1 line will not fit in unpack's 160 bytes and will come back cut: line 2 of q.q.\n"},
      {"a packed line past 160 bytes", repeat('\xFB', 90) + "\r\n",
       "pack: 1 line will not fit in unpack's 160 bytes and will come back cut: line 1 of q.q.\n"},
      {"a line that grows past 160 while restored", grows + "\r\n",
       "pack: 1 line will not fit in unpack's 160 bytes and will come back cut: line 1 of q.q.\n"},
      {"a line cut at 255, noted once", repeat('x', 300) + "\r\n",
       "pack: 1 line did not fit in 255 bytes and was cut: line 1 of q.q.\n"},
      {"lone CRs", "a\rb\r\rc\r\n",
       "pack: 3 lines end in a CR without an LF and will come back ending in CR LF; the first is "
       "line 1 of q.q.\n"},
      {"CR CR LF", "abc\r\r\nx\r\n",
       "pack: 1 line ends in a CR without an LF and will come back ending in CR LF: line 1 of "
       "q.q.\n"},
      {"a last line without a line end", "one\r\ntwo",
       "pack: the last line of q.q, line 2, has no line end and will come back with CR LF.\n"},
      {"a last line ended by a CR", "one\r\ntwo\r",
       "pack: 1 line ends in a CR without an LF and will come back ending in CR LF: line 2 of "
       "q.q.\n"},
      {"text after a Ctrl-Z", "one\r\n\x1atwo\r\n",
       "pack: a Ctrl-Z in line 2 of q.q ends the text; the 5 bytes after it are not packed.\n"},
      {"a Ctrl-Z inside a line",
       "ab\x1a"
       "c",
       "pack: the last line of q.q, line 1, has no line end and will come back with CR LF.\n"
       "pack: a Ctrl-Z in line 1 of q.q ends the text; the 1 byte after it is not packed.\n"},
      {"a Ctrl-Z as the last byte", "one\r\n\x1a",
       "pack: the Ctrl-Z that ends q.q, in line 2, will not come back.\n"},
      {"only a Ctrl-Z", "\x1a", "pack: the Ctrl-Z that ends q.q, in line 1, will not come back.\n"},
      {"a short LF text", "a\nb\n",
       "pack: the last line of q.q, line 1, has no line end and will come back with CR LF.\n"
       "pack: q.q seems to have LF line ends; make them CR LF first, for example with: "
       "unix2dos -n FILE q.q\n"},
      {"UTF-16",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0",
                   8),
       "pack: 1 line ends in a CR without an LF and will come back ending in CR LF: line 1 of "
       "q.q.\n"
       "pack: the last line of q.q, line 2, has no line end and will come back with CR LF.\n"
       "pack: q.q seems to have LF line ends; make them CR LF first, for example with: "
       "unix2dos -n FILE q.q\n"
       "pack: q.q starts with a UTF-16 byte-order mark; pack takes 8-bit text, so save it as "
       "UTF-8 or ANSI first.\n"},
      {"every way in a long text",
       long_text({{5000, repeat('y', 200) + "\r\n"},
                  {6000, "a lone CR\r"},
                  {6001, "\r\n"},
                  {7000, grows + "\r\n"},
                  {7500, repeat('x', 254) + "\xFB\r\n"},
                  {8000, repeat('w', 300) + "\r\n"},
                  {9000, "last"}}),
       "pack: 2 lines did not fit in 255 bytes and were cut; the first is line 7500 of q.q.\n"
       "pack: 2 lines will not fit in unpack's 160 bytes and will come back cut; the first is "
       "line 5000 of q.q.\n"
       "pack: 1 line ends in a CR without an LF and will come back ending in CR LF: line 6000 of "
       "q.q.\n"
       "pack: the last line of q.q, line 9000, has no line end and will come back with CR LF.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_promise_kept(c.text, c.notes);
  }
}

// A random line for the promise: lengths about the capacities, phrases, code and index bytes,
// LFs and now and then a Ctrl-Z.
std::string promise_line(std::mt19937& rng) {
  static const std::string kPieces[] = {" of the ", "the ", "program", "x",    "y", " ",
                                        "\xF9",     "\xFB", "\xFE",    "\x97", "\n"};
  const int lengths[] = {0, 5, 40, 80, 150, 158, 160, 161, 170, 250, 255, 260};
  const int length = lengths[std::uniform_int_distribution<int>(0, std::size(lengths) - 1)(rng)];
  std::string line;
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  while (static_cast<int>(line.size()) < length) line += kPieces[piece(rng)];
  line.resize(static_cast<std::size_t>(length));
  if (std::uniform_int_distribution<int>(0, 80)(rng) == 0) line += '\x1a';
  return line;
}

TEST(SafetyTest, PackIsSilentExactlyWhenUnpackGivesTheTextBack) {
  std::mt19937 rng(22);
  int silent = 0;
  constexpr int kTexts = 200;
  for (int i = 0; i < kTexts; ++i) {
    const std::string text = random_text(rng, 1 + i % 3, promise_line);
    SCOPED_TRACE(hex(text));
    ScratchFolder folder;
    write_file(folder / "q.q", text);
    const RunResult packed = run_in_folder(kPack.path, folder.path());
    ASSERT_EQ(packed.status, 0);
    ASSERT_EQ(run_in_folder(kUnpack.path, folder.path()).status, 0);
    EXPECT_EQ(packed.errors.empty(), read_file(folder / "e.e") == text) << packed.errors;
    silent += packed.errors.empty();
  }
  // Both sides of the property were tried.
  EXPECT_GE(silent, kTexts / 20);
  EXPECT_LE(silent, kTexts - kTexts / 20);
}

TEST(SafetyTest, NoNoticeAfterAFailure) {
  ScratchFolder folder;
  write_file(folder / "q.q", repeat('x', 300) + "\r\n");
  ASSERT_EQ(symlink("/dev/full", (folder / "w.w").c_str()), 0);
  expect_report(run_in_folder(kPack.path, folder.path()), 101, kPack);
}

// With standard handles closed, the program's files must not take their numbers: a report
// or notice would land in a file. Reading /proc/self/mem fails at its start, after the
// output was made.
TEST(SafetyTest, ClosedStandardHandlesAreFilled) {
  const std::vector<int> closed_sets[] = {{0, 1}, {1}, {0, 1, 2}};
  for (const std::vector<int>& closed : closed_sets) {
    SCOPED_TRACE(testing::Message() << closed.size() << " closed, the last " << closed.back());
    RunOptions options;
    options.closed_handles = closed;
    ScratchFolder folder;
    ASSERT_EQ(symlink("/proc/self/mem", (folder / "q.q").c_str()), 0);
    EXPECT_EQ(run_in_folder(kPack.path, folder.path(), options).status, 161);
    EXPECT_EQ(read_file(folder / "w.w"), "");

    unlink((folder / "q.q").c_str());
    write_file(folder / "q.q", "the cat\r\n" + repeat('x', 300) + "\r\n");
    const RunResult result = run_in_folder(kPack.path, folder.path(), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(hex(read_file(folder / "w.w")), hex(std::string("\xFC\xA6"
                                                              "at\r\n")
                                                      .append(repeat('x', 255))
                                                      .append("\r\n")));
  }
}

// A closed standard handle that cannot be filled stops the program before it opens a file,
// which would otherwise take the handle's number: here standard input, with the null device
// failing to open as it does when no handle is left.
TEST(SafetyTest, AHandleThatCannotBeFilledStopsTheProgram) {
  RunOptions options;
  options.closed_handles = {0};
  options.environment = {std::string("LD_PRELOAD=") + IO_FAULT_SHIM, "FAULT_CALL=open",
                         "FAULT_PATH=/dev/null", "FAULT_ERRNO=" + std::to_string(EMFILE)};
  ScratchFolder folder;
  write_file(folder / "q.q", input_text(kPack));
  const RunResult result = run_in_folder(kPack.path, folder.path(), options);
  expect_report(result, 4, kPack);
  EXPECT_EQ(result.errors,
            "pack: cannot open /dev/null in place of a closed standard handle: too many open "
            "files (004)\n");
  EXPECT_EQ(read_file(folder / "w.w"), "<missing>");
  EXPECT_EQ(read_file(folder / "q.q"), input_text(kPack));
}

}  // namespace
}  // namespace packtext::testing_support
