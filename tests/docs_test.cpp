// The messages that the READMEs and the manual pages quote are the programs' own: every line in
// their examples that starts as a message does ("pack: ", "unpack: ", "Runtime error ") must be
// printed by the programs in one of the runs here, numbers aside. A quoted report names its
// place as PLACE, never a source line that moves when the code does; the DOS README may name a
// code address (SSSS:OOOO) instead. The READMEs of the Windows and DOS downloads are held to
// the lines of the programs here with that host's words (programs/host_words.h) in place of
// this host's. The notice phrases of the page (js/page/page.js) are held to the programs' too.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "programs/host_console.h"
#include "programs/host_words.h"
#include "tests/built_programs.h"
#include "tests/test_support.h"

namespace packtext::testing_support {
namespace {

// A message with its numbers and its source place, or code address, stood for by marks.
std::string shape(std::string line) {
  line = std::regex_replace(line, std::regex("[a-z_]+/[a-z_]+\\.(cpp|h):[0-9]+"), "PLACE");
  line = std::regex_replace(line, std::regex("\\b[0-9A-F]{4}:[0-9A-F]{4}\\b"), "PLACE");
  return std::regex_replace(line, std::regex("[0-9]+"), "N");
}

// Groff's escapes in the lines of a manual page's examples.
std::string plain(std::string line) {
  const std::pair<const char*, const char*> escapes[] = {
      {"\\-", "-"}, {"\\(aq", "'"}, {"\\[aq]", "'"}, {"\\(dq", "\""}, {"\\[dq]", "\""},
      {"\\&", ""},  {"\\e", "\\"},  {"\\(rs", "\\"}, {"\\ ", " "},    {"\\fB", ""},
      {"\\fI", ""}, {"\\fR", ""},   {"\\fP", ""},    {"\\f[]", ""}};
  for (const auto& [escape, text] : escapes) {
    for (std::size_t at = line.find(escape); at != std::string::npos; at = line.find(escape, at)) {
      line.replace(at, std::strlen(escape), text);
      at += std::strlen(text);
    }
  }
  return line;
}

bool is_message(const std::string& line) {
  return line.rfind("pack: ", 0) == 0 || line.rfind("unpack: ", 0) == 0 ||
         line.rfind("Runtime error ", 0) == 0;
}

struct Quote {
  std::string where;
  std::string line;
};

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The message lines of a document's examples: fenced blocks in Markdown, .EX/.EE and .nf/.fi
// in a manual page, indented lines in a plain text.
std::vector<Quote> quoted_messages(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  const bool manual = ends_with(path, ".1");
  const bool plain_text = ends_with(path, ".txt");
  std::vector<Quote> quotes;
  bool in_example = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (manual) {
      if (line.rfind(".EX", 0) == 0 || line.rfind(".nf", 0) == 0) in_example = true;
      if (line.rfind(".EE", 0) == 0 || line.rfind(".fi", 0) == 0) in_example = false;
      line = plain(line);
    } else if (plain_text) {
      in_example = line.rfind("  ", 0) == 0;
      line.erase(0, line.find_first_not_of(' '));
    } else if (line.rfind("```", 0) == 0) {
      in_example = !in_example;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (in_example && is_message(line)) {
      quotes.push_back({path + ":" + std::to_string(number), line});
    }
  }
  return quotes;
}

// A run of a program: its input, what stands in place of its output, its arguments.
struct Scene {
  const Program* program;
  std::string input;
  // What stands in the way, if anything: of the output, of standard output, of filling a
  // closed standard input.
  enum {
    none,
    missing_input,
    same_file,
    dangling,
    folder,
    full,
    standard_output_full,
    no_null_device
  } output = none;
  std::vector<std::string> arguments = {};
};

// Every line the programs print in the runs.
std::set<std::string> printed_lines(const std::vector<Scene>& runs) {
  std::set<std::string> printed;
  for (const Scene& run : runs) {
    ScratchFolder folder;
    const std::string input = folder / run.program->input;
    const std::string output = folder / run.program->output;
    if (run.output != Scene::missing_input) write_file(input, run.input);
    int made = 0;
    switch (run.output) {
      case Scene::same_file:
        made = link(input.c_str(), output.c_str());
        break;
      case Scene::dangling:
        made = symlink("made", output.c_str());
        break;
      case Scene::folder:
        made = mkdir(output.c_str(), 0755);
        break;
      case Scene::full:
        made = symlink("/dev/full", output.c_str());
        break;
      case Scene::none:
      case Scene::missing_input:
      case Scene::standard_output_full:
      case Scene::no_null_device:
        break;
    }
    EXPECT_EQ(made, 0);
    RunOptions options;
    options.arguments = run.arguments;
    if (run.output == Scene::standard_output_full) {
      options.prefix = {"/bin/sh", "-c", R"("$0" "$@" > /dev/full)"};
    }
    if (run.output == Scene::no_null_device) {
      options.closed_handles = {0};
      options.environment = {std::string("LD_PRELOAD=") + IO_FAULT_SHIM, "FAULT_CALL=open",
                             "FAULT_PATH=/dev/null", "FAULT_ERRNO=" + std::to_string(EMFILE)};
    }
    const RunResult result = run_in_folder(run.program->path, folder.path(), options);
    std::istringstream lines(result.output + result.errors);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      printed.insert(line);
    }
  }
  return printed;
}

// The runs that print every message the documents quote, and every notice.
const std::set<std::string>& lines_of_the_runs() {
  const std::string grows = " of the " + repeat('z', 150) + "\xFE" + "q";
  const std::string two_of_each = repeat('x', 300) + "\r\n" + repeat('x', 300) + "\r\n" +
                                  repeat('y', 200) + "\r\n" + grows + "\r\n" + "a\rb\rc";
  const std::vector<Scene> runs = {
      {&kPack, two_of_each},
      {&kPack, repeat('x', 300) + "\r\n" + repeat('y', 200) + "\r\nc\r"},
      {&kPack,
       "one\r\n\x1a"
       "two\r\n"},
      {&kPack,
       "one\r\n\x1a"
       "t"},
      {&kPack, "one\r\n\x1a"},
      {&kPack, "a\nb\n"},
      {&kPack, std::string("\xFF\xFE"
                           "a\0\r\0\n\0",
                           8)},
      {&kUnpack, repeat('y', 170) + "\r\n"},
      {&kUnpack, repeat(repeat('y', 170) + "\r\n", 2)},
      {&kPack, "", Scene::missing_input},
      {&kUnpack, "", Scene::missing_input},
      {&kPack, "x\r\n", Scene::same_file},
      {&kUnpack, "x\r\n", Scene::same_file},
      {&kPack, "x\r\n", Scene::dangling},
      {&kUnpack, "x\r\n", Scene::dangling},
      {&kPack, "x\r\n", Scene::folder},
      {&kUnpack, "x\r\n", Scene::folder},
      {&kPack, repeat("the cat\r\n", 100), Scene::full},
      {&kUnpack, repeat("x\r\n", 100), Scene::full},
      {&kPack, "", Scene::none, {"--help"}},
      {&kUnpack, "", Scene::none, {"--help"}},
      {&kPack, "", Scene::none, {"--version"}},
      {&kUnpack, "", Scene::none, {"--version"}},
      {&kPack, "", Scene::none, {"notes.txt"}},
      {&kUnpack, "", Scene::none, {"notes.w"}},
      {&kPack, "", Scene::none, {"-x"}},
      {&kUnpack, "", Scene::none, {"-x"}},
      {&kPack, "", Scene::none, {"--help", "--version"}},
      {&kUnpack, "", Scene::none, {"--help", "--version"}},
      {&kPack, "", Scene::standard_output_full, {"--version"}},
      {&kUnpack, "", Scene::standard_output_full, {"--version"}},
      {&kPack, "x\r\n", Scene::no_null_device},
      {&kUnpack, "x\r\n", Scene::no_null_device},
  };
  static const std::set<std::string> printed = printed_lines(runs);
  return printed;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// The words' text for a file of that name, as the programs fill in their %s.
std::string naming(const char* words, const std::string& name) {
  std::string text = words;
  replace_all(text, "%s", name);
  return text;
}

// The line as the programs of a host with those words print it: the words of this host's own
// that messages carry put in their place. Spaces round the copy command keep it from the
// ".cpp" of a source place.
std::string in_words(std::string line, const programs::HostWords& words) {
  const programs::HostWords& here = programs::kHostWords;
  const std::pair<std::string, std::string> swaps[] = {
      {naming(here.lf_advice, "q.q"), naming(words.lf_advice, "q.q")},
      {here.null_device, words.null_device},
      {std::string(" ") + here.copy_command + " ", std::string(" ") + words.copy_command + " "},
      {here.command_join, words.command_join}};
  for (const auto& [from, to] : swaps) replace_all(line, from, to);
  // Where the host has no packtext, a missing input is told without the hint to use it.
  if (words.command == nullptr && here.command != nullptr) {
    line = std::regex_replace(
        line, std::regex(std::string(": ") + here.command + " reads files by name and [^)]*\\)"),
        "");
  }
  return line;
}

TEST(DocsTest, QuotedMessagesAreTheProgramsOwn) {
  const struct {
    const char* path;
    const programs::HostWords& words;
  } documents[] = {{README_FILE, programs::kPosixWords},
                   {PACK_MANUAL, programs::kPosixWords},
                   {UNPACK_MANUAL, programs::kPosixWords},
                   {WINDOWS_README, programs::kWin32Words},
                   {DOS_README, programs::kDosWords}};
  for (const auto& document : documents) {
    std::set<std::string> shapes;
    for (const std::string& line : lines_of_the_runs()) {
      shapes.insert(shape(in_words(line, document.words)));
    }
    int quotes = 0;
    for (const Quote& quote : quoted_messages(document.path)) {
      SCOPED_TRACE(quote.where);
      ++quotes;
      EXPECT_FALSE(std::regex_search(quote.line, std::regex("\\.cpp:[0-9]")))
          << "names a source line: " << quote.line;
      EXPECT_TRUE(shapes.count(shape(quote.line)) == 1) << "not printed: " << quote.line;
    }
    // Each document does quote messages, and the reading of its examples found them.
    EXPECT_GT(quotes, 5) << document.path;
  }
}

// The page has no words of its own for the notices: it shows the library's, which its browser
// test holds to the programs' notices. No phrase of a notice the programs print stands in it.
TEST(DocsTest, PageTakesItsNoticesFromTheLibrary) {
  std::ifstream in(PAGE_SCRIPT);
  ASSERT_TRUE(in) << PAGE_SCRIPT;
  std::stringstream script;
  script << in.rdbuf();
  const std::string text = script.str();
  int notices = 0;
  for (const std::string& line : lines_of_the_runs()) {
    if (line.rfind("pack: ", 0) != 0 && line.rfind("unpack: ", 0) != 0) continue;
    // The words of a notice between its numbers and names: "did not fit in 255 bytes".
    const std::regex words("[a-z][a-z' -]{15,}[a-z]");
    for (std::sregex_iterator it(line.begin(), line.end(), words), end; it != end; ++it) {
      ++notices;
      EXPECT_EQ(text.find(it->str()), std::string::npos) << "the page words a notice: " << line;
    }
  }
  EXPECT_GT(notices, 10);
}

}  // namespace
}  // namespace packtext::testing_support
