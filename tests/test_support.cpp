/*
 * Turns raw bytes into checks on line codecs, and runs built programs to check what they print. On
 * the codec side, bytes become a bounded line, a method converts it in place, and the line in hex
 * plus its cut flag is compared with the reference method's result. On the program side, a run
 * collects both output streams as files in a scratch folder, reads them back and deletes the
 * folder before returning, and expect_report then matches the collected text. The helpers share no
 * state: random_text draws from the caller's generator, so the same seed repeats the same text.
 */
#include "tests/test_support.h"

#include "programs/host_console.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <cstdlib>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if !defined(PROGRAM_LAUNCHER)
#error "PROGRAM_LAUNCHER must be defined: empty where the programs start directly"
#endif

namespace packtext::testing_support {

// The unsigned loop variable keeps b >> 4 within 0 to 15 for bytes from 128 up. CR LF gives "0D
// 0A", and empty input gives an empty string.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Braces would make a two-character string here.
std::string repeat(char b, int n) {
  return std::string(static_cast<std::size_t>(n), b);  // NOLINT(modernize-return-braced-init-list)
}

// A zero or negative count gives an empty string here, whereas the single-byte overload would turn
// a negative count into a huge size.
std::string repeat(std::string_view bytes, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += bytes;
  return out;
}

std::string bytes_of(const lineio::BoundedLine& line) {
  return std::string(lineio::view(line));
}

std::pair<std::string, bool> converted_and_cut(const std::string& bytes, int capacity,
                                               codec_contract::LineMethod method) {
  lineio::BoundedLine line = lineio::line_of(bytes, capacity);
  // The method changes the line in place, so it must run before the line is turned into hex.
  const bool cut = method(line);
  return {hex(bytes_of(line)), cut};
}

// Each run starts from a fresh line built from the same bytes, so no method sees another's result.
// A failed ASSERT leaves this function only; the caller carries on.
void expect_same_as_reference(const codec_contract::Codec& codec, const std::string& bytes) {
  const auto reference = converted_and_cut(bytes, codec.capacity, codec.reference);
  ASSERT_EQ(converted_and_cut(bytes, codec.capacity, codec.line), reference)
      << codec.name << ", line method: " << hex(bytes);
  ASSERT_EQ(converted_and_cut(bytes, codec.capacity, codec.through_text), reference)
      << codec.name << ", text method: " << hex(bytes);
  if (codec.small != nullptr) {
    ASSERT_EQ(converted_and_cut(bytes, codec.capacity, codec.small), reference)
        << codec.name << ", small method: " << hex(bytes);
  }
}

void expect_texts_by_lines(const codec_contract::Codec& codec, const std::vector<TextCase>& cases,
                           const std::vector<int>& capacities) {
  for (const TextCase& c : cases) {
    for (const int dst : capacities) {
      EXPECT_EQ(codec_contract::check_text(codec, c.text, dst), "")
          << codec.name << ": " << c.name << ", dst " << dst;
    }
  }
}

std::string random_text(std::mt19937& rng, int lines, std::string (*random_line)(std::mt19937&)) {
  // CR LF stands three times among six entries, so about half of the lines get it and each other
  // ending about a sixth.
  static constexpr std::string_view kEnds[] = {"\r\n", "\r\n", "\r\n", "\r", "\r\r\n", ""};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += random_line(rng);
    text += kEnds[std::uniform_int_distribution<std::size_t>(0, std::size(kEnds) - 1)(rng)];
  }
  return text;
}

std::vector<std::string> program_command(const std::string& program) {
  // A list of words, put in by the build: empty, or a launcher and its own arguments.
  std::vector<std::string> words{PROGRAM_LAUNCHER};
  words.push_back(program);
  return words;
}

#if !defined(_WIN32)
// Scratch folders and runs of programs on POSIX hosts; test_support_win32.cpp has them for
// Windows.

std::string make_scratch_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "packtest.XXXXXX").string();
  // mkdtemp fills in the X characters within pattern itself, which is why the same string is
  // returned as the path.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

#endif  // !defined(_WIN32)

void remove_tree(const std::string& path) {
  // The error_code overload reports file system errors without throwing, which matters because
  // ScratchFolder calls this from its destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#if !defined(_WIN32)
RunResult run_in_folder(const std::string& program, const std::string& folder,
                        const RunOptions& options) {
  const std::string capture = make_scratch_folder();
  const std::string out_path = capture + "/out";
  const std::string err_path = capture + "/err";
  std::vector<std::string> environment = options.environment;
  // Added entries come first, so a lookup that stops at the first match finds them before this
  // process's own value of the same name.
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  // The pointers refer to the strings' own storage, so environment must not change from here until
  // execve; the same holds for words and argv.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = options.prefix;
  const std::vector<std::string> command = program_command(program);
  words.insert(words.end(), command.begin(), command.end());
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    // Opened before chdir, so a relative input path is resolved against this process's folder, not
    // the program's.
    const int in = open(options.standard_input.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(folder.c_str()) != 0) {
      _exit(120);
    }
    close_range(3, ~0U, 0);  // the program gets no handles of this process but 0 to 2
    for (const int handle : options.closed_handles) close(handle);
    for (const auto& [resource, value] : options.limits) {
      // Reading the present limits first keeps the hard limit as it is; only the soft one is
      // replaced.
      rlimit limit{};
      getrlimit(resource, &limit);
      limit.rlim_cur = value;
      if (setrlimit(resource, &limit) != 0) _exit(121);
    }
    alarm(static_cast<unsigned>(options.timeout_seconds));  // survives the exec
    // execve does not search PATH and runs after chdir, so a relative first word is looked up from
    // the given folder.
    execve(argv[0], argv.data(), envp.data());
    _exit(122);
  }
  RunResult result;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    // Exit status 3 stays 3, while an end by signal 11 gives 139. If fork or waitpid fails, status
    // keeps its initial -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.output = read_file(out_path);
  result.errors = read_file(err_path);
  remove_tree(capture);
  return result;
}
#endif  // !defined(_WIN32)

void expect_report(const RunResult& result, int number, const std::string& program,
                   const std::string& source) {
  EXPECT_EQ(result.status, number);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Runtime error %03d at ", number);
  // regex_match must cover the whole output, so extra text before or after the report fails.
  // Number 7 is looked for as "007".
  const std::regex form(std::string(expected) + source + ":[0-9]+\\.\r\n");
  EXPECT_TRUE(std::regex_match(result.output, form)) << result.output;
  // Then the failure in words, on one line of standard error.
  std::snprintf(expected, sizeof expected, "[^\n]* \\(%03d\\)(: [^\n]*)?", number);
  // This line ends as the host's lines do, while the report on standard output must end in CR LF
  // on each host.
  const std::regex words(program + ": " + expected + programs::kHostLineEnd);
  EXPECT_TRUE(std::regex_match(result.errors, words)) << result.errors;
}

}  // namespace packtext::testing_support
