// The packtext command as its users meet it, on every host (under wine too): each option,
// standard input and output, several files, failures part way through a list, refusals and
// --allow-loss, existing outputs, the input's time kept, and the bytes of large texts read in
// slices, which must be those of the programs pack and unpack. Every run is checked for every
// file its folder holds after it, so a new file left behind shows.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/built_programs.h"
#include "tests/test_support.h"

#if !defined(PACKTEXT_PROGRAM)
#error "PACKTEXT_PROGRAM must name the built command"
#endif

namespace packtext::testing_support {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// A text with LF line ends, the same with CR LF, and what both pack to.
const std::string kText = "the cat\nprogram\n";
const std::string kDosText = "the cat\r\nprogram\r\n";
// FC A6 unpacks to "the c" and FA 9C to "program", so the 16 bytes of kText, or the 18 of
// kDosText, become 10. The literal is split after A6 because a hex escape takes in the hex digits
// that follow it, and the a of "at" is one.
const std::string kPacked =
    "\xFC\xA6"
    "at\r\n\xFA\x9C\r\n";

// How the host ends the lines of words for people; packed data and texts are as they are.
#if defined(_WIN32)
const std::string kLineEnd = "\r\n";
#else
const std::string kLineEnd = "\n";
#endif

// Every file below the folder, by its name relative to it ('/' between folders).
Files files_in(const std::string& folder) {
  Files found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // Folders and FIFOs are left out, so an empty folder does not show in the result.
    // is_regular_file follows links, so a link to a file is listed under its own name with the
    // bytes it leads to.
    if (entry.is_regular_file()) {
      // generic_string writes '/' on Windows too, so one expected name such as d/e/b.txt serves on
      // both kinds of host.
      found[fs::relative(entry.path(), folder).generic_string()] = read_file(entry.path().string());
    }
  }
  return found;
}

// Lone CRs go as well as those of CR LF, so this suits words for people and not packed data, whose
// CRs must be compared.
std::string without_crs(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

struct CommandRun {
  int status;
  std::string output;
  std::string errors;  // with LF line ends on every host
};

// An empty standard_input leaves the option unset instead of giving the command an empty file.
// Otherwise the bytes go through a file in a scratch folder apart from the one under test, since
// files_in would count a file put there as left behind.
CommandRun run_command(const std::string& folder, const std::vector<std::string>& arguments,
                       const std::string& standard_input = "") {
  ScratchFolder input_folder;
  RunOptions options;
  options.arguments = arguments;
  if (!standard_input.empty()) {
    options.standard_input = input_folder / "input";
    write_file(options.standard_input, standard_input);
  }
  const RunResult result = run_in_folder(PACKTEXT_PROGRAM, folder, options);
  return {result.status, result.output, without_crs(result.errors)};
}

struct Case {
  const char* title;
  Files before;
  std::vector<std::string> arguments;
  std::string standard_input;
  int status;
  // The whole content of the folder, unchanged inputs included: with --rm the row lists a.txt.w
  // alone, without it both a.txt and a.txt.w.
  Files after;
  std::string output;
  // Each a part of standard error, in this order; none: standard error is empty.
  std::vector<std::string> errors;
};

// The checks are EXPECTs, so one run reports all that differs in status, output, files and errors,
// and SCOPED_TRACE puts the title of the row into each failure.
void check(const Case& c) {
  SCOPED_TRACE(c.title);
  ScratchFolder folder;
  for (const auto& [name, bytes] : c.before) {
    fs::create_directories(fs::path(folder / name).parent_path());
    write_file(folder / name, bytes);
  }
  const CommandRun run = run_command(folder.path(), c.arguments, c.standard_input);
  EXPECT_EQ(run.status, c.status);
  // Compared as hex, so a failure shows packed bytes and line ends readably, such as FC A6 61 74.
  EXPECT_EQ(hex(run.output), hex(c.output));
  const Files after = files_in(folder.path());
  EXPECT_EQ(after.size(), c.after.size());
  // This pass finds files that are missing or hold other bytes; the pass over the folder's own
  // files further down finds the extra ones, which this one would not see.
  for (const auto& [name, bytes] : c.after) {
    const auto found = after.find(name);
    if (found == after.end()) {
      ADD_FAILURE() << name << " is missing";
    } else {
      EXPECT_EQ(hex(found->second), hex(bytes)) << name;
    }
  }
  for (const auto& [name, bytes] : after) {
    if (!c.after.contains(name)) ADD_FAILURE() << name << " is left";
  }
  // A row without error parts demands silence, so an unexpected warning fails it. A row with parts
  // asks for them as substrings, which leaves room for words that depend on the host, such as the
  // reason a file could not be opened.
  if (c.errors.empty()) {
    EXPECT_EQ(run.errors, "");
  }
  std::size_t at = 0;
  for (const std::string& part : c.errors) {
    const std::size_t found = run.errors.find(part, at);
    EXPECT_NE(found, std::string::npos) << "\"" << part << "\" not in:\n" << run.errors;
    // Going on from the end of the match holds the parts to their order and keeps one stretch of
    // text from serving two parts. After a missing part the position stays, so the later ones are
    // still looked for.
    if (found != std::string::npos) at = found + part.size();
  }
}

TEST(PacktextTest, Conventions) {
  const std::string cut = repeat('y', 170) + "\r\n";  // a packed line past unpack's 160 bytes
  // The status tells outcomes apart: 0 for work done without a note, 2 for a loss accepted by
  // --allow-loss or an input passed over, 1 for an error or a refusal. Some rows rest on numbers:
  // a name of 251 bytes gives an output name of 253, close to the usual limit of 255; 40 lines of
  // "the cat" with LF are 320 bytes without a CR LF, which --crlf reads as one line longer than
  // 255; and in the -l row 10 packed bytes for 16 of text make 62.5%.
  const Case cases[] = {
      {"a file is packed beside itself and kept",
       {{"a.txt", kText}},
       {"--lf", "a.txt"},
       "",
       0,
       {{"a.txt", kText}, {"a.txt.w", kPacked}},
       "",
       {}},
      {"and unpacked back, -k accepted",
       {{"a.txt.w", kPacked}},
       {"-d", "-k", "--lf", "a.txt.w"},
       "",
       0,
       {{"a.txt", kText}, {"a.txt.w", kPacked}},
       "",
       {}},
      {"a DOS text with --crlf: the bytes of pack",
       {{"a.txt", kDosText}},
       {"--crlf", "a.txt"},
       "",
       0,
       {{"a.txt", kDosText}, {"a.txt.w", kPacked}},
       "",
       {}},
      {"and those of unpack",
       {{"a.txt.w", kPacked}},
       {"--crlf", "-d", "a.txt.w"},
       "",
       0,
       {{"a.txt", kDosText}, {"a.txt.w", kPacked}},
       "",
       {}},
      {"--rm removes the input once the output is whole",
       {{"a.txt", kText}},
       {"--lf", "--rm", "a.txt"},
       "",
       0,
       {{"a.txt.w", kPacked}},
       "",
       {}},
      {"-c writes to standard output and keeps every file",
       {{"a.txt", kText}, {"b.txt", kText}},
       {"--lf", "-c", "a.txt", "b.txt"},
       "",
       0,
       {{"a.txt", kText}, {"b.txt", kText}},
       kPacked + kPacked,
       {}},
      {"no file: standard input to standard output", {}, {"--lf"}, kText, 0, {}, kPacked, {}},
      {"- is standard input, -d", {}, {"-d", "--lf", "-"}, kPacked, 0, {}, kText, {}},
      {"-o names the output of one input",
       {{"a.txt", kText}},
       {"--lf", "-o", "packed", "a.txt"},
       "",
       0,
       {{"a.txt", kText}, {"packed", kPacked}},
       "",
       {}},
      {"-o with two inputs",
       {{"a.txt", kText}},
       {"-o", "x", "a.txt", "b.txt"},
       "",
       1,
       {{"a.txt", kText}},
       "",
       {"packtext: -o names the output of a single input"}},
      {"-o with a folder in which -r finds two files: nothing is done",
       {{"d/a.txt", kText}, {"d/b.txt", kText}},
       {"--lf", "-r", "-f", "--rm", "-o", "all.w", "d"},
       "",
       1,
       {{"d/a.txt", kText}, {"d/b.txt", kText}},
       "",
       {"packtext: -o names the output of a single input, and -r found 2 files"}},
      {"-d after -t still tests, and --rm removes nothing",
       {{"a.txt.w", kPacked}},
       {"--rm", "-t", "-d", "a.txt.w"},
       "",
       0,
       {{"a.txt.w", kPacked}},
       "",
       {}},
      {"a name near the longest a folder takes: the new file's name is shortened",
       {{repeat('k', 251), kText}},
       {"--lf", repeat('k', 251)},
       "",
       0,
       {{repeat('k', 251), kText}, {repeat('k', 251) + ".w", kPacked}},
       "",
       {}},
      {"a note about a file of a long name is whole",
       {{repeat('n', 200), "abc"}},
       {"--lf", "--allow-loss", repeat('n', 200)},
       "",
       2,
       {{repeat('n', 200), "abc"}, {repeat('n', 200) + ".w", "abc\r\n"}},
       "",
       {"packtext: the last line of " + repeat('n', 200) +
        ", line 1, has no line end and will come back with LF.\n"}},
      {"-S takes no empty suffix",
       {{"a.txt", kText}},
       {"-S", "", "a.txt"},
       "",
       1,
       {{"a.txt", kText}},
       "",
       {"packtext: -S takes a suffix such as .w; an empty one would name the output as its "
        "input\n"}},
      {"-l of a file that is not there lists nothing",
       {},
       {"-l", "missing.w"},
       "",
       1,
       {},
       "",
       {"packtext: missing.w: "}},
      {"-S names another suffix",
       {{"a.txt", kText}},
       {"--lf", "-S", ".pk", "a.txt"},
       "",
       0,
       {{"a.txt", kText}, {"a.txt.pk", kPacked}},
       "",
       {}},
      {"and -d takes it away",
       {{"b.pk", kPacked}},
       {"--lf", "-d", "--suffix=.pk", "b.pk"},
       "",
       0,
       {{"b", kText}, {"b.pk", kPacked}},
       "",
       {}},
      {"several files, one missing part way: the others are done",
       {{"a.txt", kText}, {"c.txt", kText}},
       {"--lf", "a.txt", "b.txt", "c.txt"},
       "",
       1,
       {{"a.txt", kText}, {"a.txt.w", kPacked}, {"c.txt", kText}, {"c.txt.w", kPacked}},
       "",
       {"packtext: b.txt: "}},
      {"an existing output is kept",
       {{"a.txt", kText}, {"a.txt.w", "old"}},
       {"--lf", "a.txt"},
       "",
       1,
       {{"a.txt", kText}, {"a.txt.w", "old"}},
       "",
       {"packtext: a.txt.w already exists; -f overwrites it\n"}},
      {"-f overwrites it",
       {{"a.txt", kText}, {"a.txt.w", "old"}},
       {"--lf", "-f", "a.txt"},
       "",
       0,
       {{"a.txt", kText}, {"a.txt.w", kPacked}},
       "",
       {}},
      {"a text that would not come back is not written",
       {{"a.txt", "the cat"}},
       {"--lf", "a.txt"},
       "",
       1,
       {{"a.txt", "the cat"}},
       "",
       {"packtext: the last line of a.txt, line 1, has no line end and will come back with LF.\n",
        "packtext: a.txt is not packed, as it would not come back byte for byte; --allow-loss "
        "packs it all the same\n"}},
      {"--allow-loss writes it, with a warning",
       {{"a.txt", "the cat"}},
       {"--lf", "--allow-loss", "a.txt"},
       "",
       2,
       {{"a.txt", "the cat"},
        {"a.txt.w",
         "\xFC\xA6"
         "at\r\n"}},
       "",
       {"packtext: the last line of a.txt, line 1, has no line end and will come back with LF.\n"}},
      {"a DOS text read with LF line ends, and what fixes it",
       {{"a.txt", kDosText}},
       {"--lf", "a.txt"},
       "",
       1,
       {{"a.txt", kDosText}},
       "",
       {"packtext: 2 lines end in a CR, with or without an LF, and will come back ending in LF; "
        "the first is line 1 of a.txt.\n",
        "packtext: a.txt has CR LF or CR line ends; --crlf keeps CR LF\n"}},
      {"a text with LF line ends read as a DOS text",
       {{"a.txt", repeat("the cat\n", 40)}},
       {"--crlf", "a.txt"},
       "",
       1,
       {{"a.txt", repeat("the cat\n", 40)}},
       "",
       {"packtext: a.txt seems to have LF line ends; --lf reads them\n"}},
      {"to standard output the bytes are out: status 1 all the same",
       {},
       {"--lf"},
       "the cat",
       1,
       {},
       "\xFC\xA6"
       "at\r\n",
       {"packtext: standard input will not come back byte for byte; --allow-loss accepts that\n"}},
      {"unpacking writes a cut with --allow-loss",
       {{"b.w", cut}},
       {"-d", "--lf", "--allow-loss", "b.w"},
       "",
       2,
       {{"b.w", cut}, {"b", repeat('y', 160) + "\n"}},
       "",
       {"packtext: 1 line did not fit in 160 bytes and was cut: line 1 of b.w.\n"}},
      {"and without it, status 1 and nothing written",
       {{"a.w", cut}},
       {"-d", "a.w"},
       "",
       1,
       {{"a.w", cut}},
       "",
       {"packtext: 1 line did not fit in 160 bytes and was cut: line 1 of a.w.\n",
        "packtext: a.w is not unpacked"}},
      {"-d takes only names with the suffix",
       {{"a.txt", kPacked}},
       {"-d", "a.txt"},
       "",
       1,
       {{"a.txt", kPacked}},
       "",
       {"packtext: a.txt does not end in .w; -c writes it to standard output, -o names its "
        "output\n"}},
      {"packing a packed name again needs -f",
       {{"a.w", kText}},
       {"--lf", "a.w"},
       "",
       2,
       {{"a.w", kText}},
       "",
       {"packtext: a.w already ends in .w; -f packs it all the same\n"}},
      {"-t passes a packed text",
       {{"a.w", kPacked}},
       {"-t", "a.w"},
       "",
       0,
       {{"a.w", kPacked}},
       "",
       {}},
      {"and finds a code byte that starts no item, and a cut",
       {{"a.w",
         "ok\r\n\xFC"
         "x\r\n"},
        {"b.w", cut}},
       {"-t", "a.w", "b.w"},
       "",
       1,
       {{"a.w",
         "ok\r\n\xFC"
         "x\r\n"},
        {"b.w", cut}},
       "",
       {"packtext: a.w: line 2 holds a code byte that starts no item",
        "packtext: 1 line did not fit in 160 bytes and was cut: line 1 of b.w.\n"}},
      {"-l lists sizes, ratio, lines and notes",
       {{"a.w", kPacked}},
       {"-l", "--lf", "a.w"},
       "",
       0,
       {{"a.w", kPacked}},
       "      packed         text   ratio      lines  notes     name" + kLineEnd +
           "          10           16   62.5%          2  -         a.w" + kLineEnd,
       {}},
      {"-r goes into folders, and packs no packed file",
       {{"d/a.txt", kText}, {"d/e/b.txt", kText}, {"d/e/c.w", kPacked}},
       {"--lf", "-r", "d"},
       "",
       0,
       {{"d/a.txt", kText},
        {"d/a.txt.w", kPacked},
        {"d/e/b.txt", kText},
        {"d/e/b.txt.w", kPacked},
        {"d/e/c.w", kPacked}},
       "",
       {}},
      {"a folder without -r",
       {{"d/a.txt", kText}},
       {"d"},
       "",
       2,
       {{"d/a.txt", kText}},
       "",
       {"packtext: d is a folder; -r goes into folders\n"}},
      {"an unknown option",
       {},
       {"--fast"},
       "",
       1,
       {},
       "",
       {"packtext: unknown option --fast\n", "packtext: packtext --help lists the options\n"}},
      {"-T takes a number", {}, {"-T", "x"}, "", 1, {}, "", {"packtext: -T takes a number"}},
  };
  // Each row runs in a folder of its own, so rows can be moved or taken out, although some titles
  // read on from the one before.
  for (const Case& c : cases) check(c);
}

TEST(PacktextTest, HelpAndVersion) {
  ScratchFolder folder;
  const CommandRun help = run_command(folder.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: packtext [OPTION]... [FILE]..."), std::string::npos);
  const CommandRun version = run_command(folder.path(), {"-V"});
  EXPECT_EQ(version.status, 0);
  // PACK_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  // The CRs are dropped because the line may end in CR LF on Windows.
  EXPECT_EQ(without_crs(version.output), "packtext " PACK_VERSION "\n");
}

// The output takes the input's time of last change, and its mode where the host has modes.
TEST(PacktextTest, OutputKeepsTheInputsTimeAndMode) {
  ScratchFolder folder;
  write_file(folder / "a.txt", kText);
  // Fifty hours back, an output that merely got the current time cannot match. Taking whole hours
  // from a time the file system itself gave keeps a fraction of a second that it can store, so the
  // exact comparison below can hold.
  const fs::file_time_type time = fs::last_write_time(folder / "a.txt") - std::chrono::hours(50);
  fs::last_write_time(folder / "a.txt", time);
#if !defined(_WIN32)
  // This is mode 0640, which differs from the 0644 a new file gets under the common umask of 022,
  // so an output that did not take the input's mode would show.
  fs::permissions(folder / "a.txt",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  ASSERT_EQ(run_command(folder.path(), {"--lf", "a.txt"}).status, 0);
  EXPECT_EQ(fs::last_write_time(folder / "a.txt.w"), time);
  EXPECT_EQ(fs::status(folder / "a.txt.w").permissions(),
            fs::status(folder / "a.txt").permissions());
}

// packtext -f --rm a a.w packs a into a.w, then that a.w into a.w.w, on any number of
// threads: files of which one is another's output go one after another.
TEST(PacktextTest, FilesThatAreEachOthersOutputsGoInTurn) {
  // Returns the status and the files left as a pair, so that whole runs can be compared. -f is
  // needed for two reasons: to overwrite the old a.w, and to pack a name that already ends in .w.
  const auto run = [](const char* threads) {
    ScratchFolder folder;
    write_file(folder / "a", kText);
    write_file(folder / "a.w", "old\n");
    const CommandRun command = run_command(
        folder.path(), {"--lf", "--allow-loss", "-q", "-f", "--rm", threads, "a", "a.w"});
    return std::make_pair(command.status, files_in(folder.path()));
  };
  const auto in_turn = run("-T1");
  // Were a.w packed first, packing a afterwards would leave a new a.w beside a.w.w, making two
  // files. A single a.w.w shows that the order held and that --rm took both inputs.
  ASSERT_EQ(in_turn.second.size(), 1U);
  ASSERT_TRUE(in_turn.second.contains("a.w.w"));
  // A wrong order among threads would depend on timing, so the run is repeated. The result of the
  // single thread is the yardstick for both the status and the bytes.
  for (int round = 0; round < 12; ++round) EXPECT_EQ(run("-T4"), in_turn);
}

TEST(PacktextTest, OutputThatIsTheInputByAnotherName) {
  ScratchFolder folder;
  write_file(folder / "a.txt", kText);
  // A hard link gives one file two names, so comparing the names would not reveal that -f is about
  // to overwrite the very input being read.
  fs::create_hard_link(folder / "a.txt", folder / "a.txt.w");
  const CommandRun run = run_command(folder.path(), {"--lf", "-f", "a.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "packtext: a.txt.w is a.txt by another name\n");
  EXPECT_EQ(read_file(folder / "a.txt"), kText);
}

#if !defined(_WIN32)
// The companions are links to the command, which reads its name.
TEST(PacktextTest, Companions) {
  ScratchFolder folder;
  write_file(folder / "a.txt.w", kPacked);
  const std::string built = fs::path(PACKTEXT_PROGRAM).parent_path().string();
  RunOptions options;
  options.arguments = {"a.txt.w"};
  // packtextcat writes to standard output and leaves a.txt.w in place, which the unpacktext run
  // after it needs. Neither gets a line end option, and both give LF here.
  const RunResult cat = run_in_folder(built + "/packtextcat", folder.path(), options);
  EXPECT_EQ(cat.status, 0);
  EXPECT_EQ(cat.output, kText);
  EXPECT_EQ(run_in_folder(built + "/unpacktext", folder.path(), options).status, 0);
  EXPECT_EQ(read_file(folder / "a.txt"), kText);
}

// A FIFO (or a device, such as /dev/null) named by -o is written into, never replaced by a
// file.
TEST(PacktextTest, OutputThatIsAFifo) {
  ScratchFolder folder;
  write_file(folder / "a.txt", kText);
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Open for reading first, so that the command's open for writing does not wait.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // One read of up to 64 bytes has room for the 10 packed ones. The command has ended by then, but
  // its bytes wait in the pipe as long as this reader stays open. A result of 0 or -1 becomes an
  // empty string.
  const auto drain = [reader] {
    std::string got(64, '\0');
    const ssize_t n = read(reader, got.data(), got.size());
    got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return got;
  };
  EXPECT_EQ(run_command(folder.path(), {"--lf", "-o", "pipe", "a.txt"}).status, 0);
  EXPECT_EQ(hex(drain()), hex(kPacked));
  // The first drain emptied the pipe, so what the next one gets comes from this run alone: the
  // bytes are written although the input is kept, and the status is 2, a warning, not 1.
  const CommandRun kept = run_command(folder.path(), {"--lf", "-f", "--rm", "-o", "pipe", "a.txt"});
  EXPECT_EQ(kept.status, 2);
  EXPECT_EQ(kept.errors,
            "packtext: a.txt is kept: its output pipe is not a file (--rm removes an input once "
            "its output file is whole)\n");
  EXPECT_EQ(hex(drain()), hex(kPacked));
  close(reader);
  EXPECT_TRUE(fs::is_fifo(pipe));
  // files_in lists no FIFO, so a regular file put in the pipe's place would turn up here as a
  // second entry.
  EXPECT_EQ(files_in(folder.path()), (Files{{"a.txt", kText}}));
}

// What -r skips in a folder is said.
TEST(PacktextTest, WhatAWalkSkipsIsSaid) {
  ScratchFolder folder;
  const fs::path d = fs::path(folder.path()) / "d";
  fs::create_directories(d);
  write_file((d / "a.txt").string(), kText);
  fs::create_symlink("a.txt", d / "link.txt");
  const CommandRun run = run_command(folder.path(), {"--lf", "-r", "d"});
  // A skipped link makes the status 2 but does not stop the walk: a.txt beside it is packed, as
  // the last check shows.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "packtext: d/link.txt is a link; -f reads what it leads to\n");
  EXPECT_EQ(read_file((d / "a.txt.w").string()), kPacked);
}

// Standard output as the shell leaves it. The shell runs the command as the tests start it,
// after the launcher of a cross build; the folder's files are as they were after every run.
TEST(PacktextTest, StandardOutputAsTheShellGivesIt) {
  struct Redirected {
    const char* title;
    const char* redirect;  // after the command, in sh
    std::vector<std::string> arguments;
    int status;
    std::string errors;
  };
  // /dev/full opens normally but fails writes for lack of space. With descriptor 1 closed, the
  // next open would take that number, as open returns the lowest free one, and output could land
  // in the opened file. With >> the shell opens a.txt without emptying it, so an unchanged a.txt
  // shows that the command added nothing to it.
  const Redirected cases[] = {
      {"a listing that cannot be written is an error",
       "> /dev/full",
       {"-l", "a.txt.w"},
       1,
       "packtext: standard output: cannot write: No space left on device\n"},
      {"a closed standard output is the null device, not the first file the command opens",
       ">&-",
       {"--lf", "-c", "a.txt"},
       0,
       ""},
      {"standard output appended to the input would make it grow as it is read",
       ">> a.txt",
       {"-c", "a.txt"},
       1,
       "packtext: standard output is a.txt; refusing to write it into itself\n"},
  };
  for (const Redirected& c : cases) {
    SCOPED_TRACE(c.title);
    ScratchFolder folder;
    write_file(folder / "a.txt", kText);
    write_file(folder / "a.txt.w", kPacked);
    RunOptions options;
    // sh -c takes the first word after its script as $0 and the rest as $@, so the quoted forms
    // pass the program and its arguments on unsplit. exec puts the command in the shell's place,
    // so the status is the command's own.
    options.prefix = {"/bin/sh", "-c", std::string(R"(exec "$0" "$@" )") + c.redirect};
    options.arguments = c.arguments;
    const RunResult result = run_in_folder(PACKTEXT_PROGRAM, folder.path(), options);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(files_in(folder.path()), (Files{{"a.txt", kText}, {"a.txt.w", kPacked}}));
  }
}
#endif

// A text of a few slices, made to cross their ends: lines longer than a slice, a CR at a
// slice's end, lone CRs and LFs, and a Ctrl-Z far in. Whatever the number of threads, its
// bytes and notes are those of pack and unpack, which read it in one go.
TEST(PacktextTest, SlicesGiveTheBytesOfThePrograms) {
  std::string text;
  for (int i = 0; text.size() < 1500000; ++i) {
    // The 300 x go past pack's 255 bytes, so lines are cut and there are notes to compare.
    text += i % 97 == 0 ? repeat('x', 300) : "the cat of the program " + std::to_string(i);
    // Multiples of 13 end in a lone CR, other multiples of 17 in a lone LF, the rest in CR LF; 221
    // is a multiple of both and gets the CR.
    text += i % 13 == 0 ? "\r" : i % 17 == 0 ? "\n" : "\r\n";
  }
  text[524288 - 1] = '\r';                       // a CR as the last byte of the first slice
  text += repeat('z', 700000) + "\r\nlast\r\n";  // a line longer than a slice
  // The Ctrl-Z stands after more than 2,200,000 bytes and ends the text, so nothing behind it may
  // reach the output on any number of threads. Its literal is kept apart from "after", whose a
  // would be read as a further hex digit.
  const std::string with_control_z = text + "\x1a" + "after" + text;

  // as_const gives both pointers the type const std::string*; with two different types the braced
  // list could not be deduced.
  for (const std::string* input : {&std::as_const(text), &with_control_z}) {
    ScratchFolder folder;
    write_file(folder / "q.q", *input);
    const RunResult pack = run_in_folder(kPack.path, folder.path());
    ASSERT_EQ(pack.status, 0);
    const std::string packed = read_file(folder / "w.w");
    const std::string pack_notes = without_crs(pack.errors);
    // unpack reads the w.w that pack has just written, and its e.e is the yardstick for -d. Both
    // programs return 0 even when lines are cut, unlike packtext, which returns 2 below.
    ASSERT_EQ(run_in_folder(kUnpack.path, folder.path()).status, 0);
    const std::string unpacked = read_file(folder / "e.e");
    // -c sends each result to standard output, so q.q and w.w stay as they are for the next number
    // of threads.
    for (const char* threads : {"-T1", "-T3", "-T16"}) {
      SCOPED_TRACE(threads);
      const CommandRun packing =
          run_command(folder.path(), {"--crlf", "--allow-loss", "-c", threads, "q.q"});
      EXPECT_EQ(packing.status, 2);
      // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of text on
      // a difference.
      EXPECT_TRUE(packing.output == packed) << "the packed bytes differ";
      // The notes are the program's, word for word, but for the name of the command.
      std::string notes = pack_notes;
      // "pack: " has 6 characters and "packtext: " has 10, so the search goes on just after the
      // name put in.
      for (std::size_t at = 0; (at = notes.find("pack: ", at)) != std::string::npos;) {
        notes.replace(at, 6, "packtext: ");
        at += 10;
      }
      // The position is found in the renamed notes and used for both texts, so the comparison
      // stops before a hint that q.q seems to be of another kind. Without such a hint find gives
      // npos, substr takes everything, and the whole texts are compared.
      EXPECT_EQ(packing.errors.substr(0, notes.find("packtext: q.q seems")),
                notes.substr(0, notes.find("packtext: q.q seems")));
      const CommandRun unpacking =
          run_command(folder.path(), {"-d", "--crlf", "--allow-loss", "-c", threads, "w.w"});
      EXPECT_TRUE(unpacking.output == unpacked) << "the unpacked bytes differ";
    }
  }
}

}  // namespace
}  // namespace packtext::testing_support
