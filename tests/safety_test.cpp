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

namespace testing_support {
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
      expect_report(run_in_folder(program->path, folder.path()), 5, program->source);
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
  expect_report(result, 5, kPack.source);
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
      {"a line at the capacity", &kPack, repeat('x', 255) + "\r\n", ""},
      {"a line past it", &kPack, "the cat\r\n" + repeat('x', 300) + "\r\nlast",
       "pack: 1 line did not fit in 255 bytes and was cut: line 2 of q.q.\n"},
      {"LF line ends", &kPack, lf_text,
       "pack: 1 line did not fit in 255 bytes and was cut: line 1 of q.q.\n"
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

TEST(SafetyTest, NoNoticeAfterAFailure) {
  ScratchFolder folder;
  write_file(folder / "q.q", repeat('x', 300) + "\r\n");
  ASSERT_EQ(symlink("/dev/full", (folder / "w.w").c_str()), 0);
  expect_report(run_in_folder(kPack.path, folder.path()), 101, kPack.source);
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

}  // namespace
}  // namespace testing_support
