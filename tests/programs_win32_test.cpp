// The built programs on Windows, run in scratch folders: the behaviour of the POSIX tests that
// exists here (a missing input, a folder in place of a file, the sample's round trip, an
// output that is the input, arguments, missing standard handles), and what only Windows has
// (read-only files, files that another holds open without sharing). Messages to people end
// in CR LF here.

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/argument_cases.h"
#include "tests/built_programs.h"
#include "tests/test_support.h"

namespace packtext::testing_support {
namespace {

std::wstring wide(const std::string& path) {
  return {path.begin(), path.end()};
}

void expect_success(const RunResult& result) {
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "");
}

TEST(ProgramsWin32Test, TextsGoThroughByteForByte) {
  struct Case {
    const char* name;
    const Program* program;
    std::string input;
    std::string output;
    const char* errors;
  };
  const Case cases[] = {
      {"the road of one file, there", &kPack, input_text(kPack), input_text(kUnpack), ""},
      {"and back", &kUnpack, input_text(kUnpack), input_text(kPack), ""},
      {"empty input", &kPack, "", "", ""},
      // What a C runtime's text mode would change: a lone LF, a CR before an LF, Ctrl-Z.
      // Capitals hold no phrase.
      {"lone LF and Ctrl-Z", &kPack,
       "AB\nCD\r\nEND\r\n\x1a"
       "AFTER",
       "AB\nCD\r\nEND\r\n",
       "pack: a Ctrl-Z in line 3 of q.q ends the text; the 5 bytes after it are not packed.\r\n"},
      {"a line past 255", &kPack, repeat('x', 300) + "\r\nz\r\n", repeat('x', 255) + "\r\nz\r\n",
       "pack: 1 line did not fit in 255 bytes and was cut: line 1 of q.q.\r\n"},
      {"LF line ends, with the advice for Windows", &kPack, "a\nb\n", "a\nb\n\r\n",
       "pack: the last line of q.q, line 1, has no line end and will come back with CR LF.\r\n"
       "pack: q.q seems to have LF line ends; make them CR LF first, for example in PowerShell: "
       "Get-Content FILE | Set-Content q.q\r\n"},
      {"a packed line past 160", &kUnpack, repeat('y', 170) + "\r\nz",
       repeat('y', 160) + "\r\nz\r\n",
       "unpack: 1 line did not fit in 160 bytes and was cut: line 1 of w.w.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_file(folder / c.program->input, c.input);
    write_file(folder / c.program->output, "old");
    const RunResult result = run_in_folder(c.program->path, folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(hex(read_file(folder / c.program->output)), hex(c.output));
  }
}

TEST(ProgramsWin32Test, RoundTripOfTheSample) {
  const std::string text = read_file(SAMPLE_TEXT);
  ASSERT_GT(text.size(), 1000u);
  ScratchFolder folder;
  write_file(folder / "q.q", text);
  expect_success(run_in_folder(kPack.path, folder.path()));
  EXPECT_LT(read_file(folder / "w.w").size(), text.size() * 3 / 4);
  expect_success(run_in_folder(kUnpack.path, folder.path()));
  EXPECT_EQ(read_file(folder / "e.e"), text);
}

TEST(ProgramsWin32Test, MissingInputStopsBeforeTheOutputIsTouched) {
  for (const Program* program : kPrograms) {
    SCOPED_TRACE(program->name);
    ScratchFolder folder;
    write_file(folder / program->output, "kept");
    const RunResult result = run_in_folder(program->path, folder.path());
    expect_report(result, 2, *program);
    // The words are those of every host but DOS, which has no packtext.
    EXPECT_EQ(result.errors, std::string(program->name) + ": cannot open " + program->input +
                                 ": no such file (002): packtext reads files by name and "
                                 "standard input (packtext " +
                                 (program == &kPack ? "notes.txt" : "-d notes.w") + ")\r\n");
    EXPECT_EQ(read_file(folder / program->output), "kept");
  }
}

// A folder in place of either file, a file held open by another without sharing, or a
// read-only output: 5, and the program's other file as it was.
enum class Obstacle { folder, held, read_only };

struct ObstacleCase {
  const Program* program;
  const char* name;
  Obstacle obstacle;
};

void expect_refused(const ObstacleCase& c) {
  SCOPED_TRACE(std::string(c.program->name) + ", " + c.name + " " +
               (c.obstacle == Obstacle::folder ? "a folder"
                : c.obstacle == Obstacle::held ? "held open"
                                               : "read-only"));
  ScratchFolder folder;
  const bool is_input = std::string(c.name) == c.program->input;
  const std::string other = is_input ? c.program->output : c.program->input;
  const std::string other_bytes = is_input ? "kept" : input_text(*c.program);
  write_file(folder / other, other_bytes);
  const std::wstring name = wide(folder / c.name);
  HANDLE held = INVALID_HANDLE_VALUE;
  if (c.obstacle == Obstacle::folder) {
    ASSERT_NE(CreateDirectoryW(name.c_str(), nullptr), 0);
  } else {
    write_file(folder / c.name, "old");
  }
  if (c.obstacle == Obstacle::read_only) {
    ASSERT_NE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  }
  if (c.obstacle == Obstacle::held) {
    held = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  }
  expect_report(run_in_folder(c.program->path, folder.path()), 5, *c.program);
  EXPECT_EQ(read_file(folder / other), other_bytes);
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  if (c.obstacle != Obstacle::folder) {
    SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read_file(folder / c.name), "old");
  }
}

TEST(ProgramsWin32Test, FilesThatCannotBeUsed) {
  const ObstacleCase cases[] = {
      {&kPack, "q.q", Obstacle::folder},   {&kPack, "w.w", Obstacle::folder},
      {&kUnpack, "w.w", Obstacle::folder}, {&kUnpack, "e.e", Obstacle::folder},
      {&kPack, "q.q", Obstacle::held},     {&kPack, "w.w", Obstacle::held},
  };
  for (const ObstacleCase& c : cases) expect_refused(c);
}

// Where the host keeps a read-only file from being written: wine lets the superuser write it,
// as Linux does.
TEST(ProgramsWin32Test, ReadOnlyOutput) {
  ScratchFolder folder;
  const std::wstring probe = wide(folder / "probe");
  write_file(folder / "probe", "");
  ASSERT_NE(SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  HANDLE opened = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (opened != INVALID_HANDLE_VALUE) {
    CloseHandle(opened);
    GTEST_SKIP() << "this host lets a read-only file be written (wine run by root)";
  }
  for (const Program* program : kPrograms) {
    expect_refused({program, program->output, Obstacle::read_only});
  }
}

// The input by another name, a hard link: refused before anything is emptied.
TEST(ProgramsWin32Test, AnOutputThatIsTheInputIsRefused) {
  for (const Program* program : kPrograms) {
    SCOPED_TRACE(program->name);
    ScratchFolder folder;
    write_file(folder / program->input, input_text(*program));
    ASSERT_NE(CreateHardLinkW(wide(folder / program->output).c_str(),
                              wide(folder / program->input).c_str(), nullptr),
              0);
    const RunResult result = run_in_folder(program->path, folder.path());
    expect_report(result, 5, *program);
    EXPECT_EQ(result.errors, std::string(program->name) + ": " + program->output + " is " +
                                 program->input +
                                 " under another name; refusing to empty the input (005)\r\n");
    EXPECT_EQ(read_file(folder / program->input), input_text(*program));
  }
}

TEST(ProgramsWin32Test, Arguments) {
  for (const Program* program : kPrograms) {
    for (const ArgumentCase& c : kArgumentCases) expect_argument_answer(*program, c, true);
  }
}

// Without standard handles, a program works as with them, and a report goes nowhere.
TEST(ProgramsWin32Test, MissingStandardHandles) {
  const std::vector<int> missing_sets[] = {{1}, {0, 1, 2}};
  for (const std::vector<int>& missing : missing_sets) {
    SCOPED_TRACE(testing::Message() << missing.size() << " missing");
    RunOptions options;
    options.closed_handles = missing;
    ScratchFolder folder;
    EXPECT_EQ(run_in_folder(kPack.path, folder.path(), options).status, 2);
    write_file(folder / "q.q", "the cat\r\n" + repeat('x', 300) + "\r\n");
    const RunResult result = run_in_folder(kPack.path, folder.path(), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    if (missing.size() == 1) {
      EXPECT_EQ(result.errors,
                "pack: 1 line did not fit in 255 bytes and was cut: line 2 of q.q.\r\n");
    }
    EXPECT_EQ(hex(read_file(folder / "w.w")), hex(std::string("\xFC\xA6"
                                                              "at\r\n") +
                                                  repeat('x', 255) + "\r\n"));
  }
}

}  // namespace
}  // namespace packtext::testing_support
