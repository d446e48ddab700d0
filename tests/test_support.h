// Helpers shared by the tests: byte strings, lines built from them, and scratch folders.

#ifndef TESTS_TEST_SUPPORT_H_
#define TESTS_TEST_SUPPORT_H_

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lineio/bounded_line.h"
#include "lineio/line_text.h"
#include "tests/codec_contract.h"

namespace packtext::testing_support {

// Bytes written as text with \xNN escapes read more easily as a list of values in failures.
std::string hex(std::string_view bytes);

// n copies of byte b.
std::string repeat(char b, int n);
// n copies of the bytes.
std::string repeat(std::string_view bytes, int n);

std::string bytes_of(const lineio::BoundedLine& line);

// A line method's result on the bytes, as a line of the capacity: the line in hex, and
// whether the method cut it.
std::pair<std::string, bool> converted_and_cut(const std::string& bytes, int capacity,
                                               codec_contract::LineMethod method);

// That the codec's line method, its text method run on the line alone, and its method for
// small machines if it has one, give the line and the cut that its reference method gives.
void expect_same_as_reference(const codec_contract::Codec& codec, const std::string& bytes);

// codec_contract::check_text of the codec on each of the named texts with each of dst
// sizes.
struct TextCase {
  const char* name;
  std::string text;
};
void expect_texts_by_lines(const codec_contract::Codec& codec, const std::vector<TextCase>& cases,
                           const std::vector<int>& capacities);

// A text of the given number of random_line lines, each ended by CR LF, a lone CR, CR CR LF
// or nothing (which runs it into the next).
std::string random_text(std::mt19937& rng, int lines, std::string (*random_line)(std::mt19937&));

// A fresh empty folder under the system's temporary folder, removed by remove_tree.
std::string make_scratch_folder();
void remove_tree(const std::string& path);

// A scratch folder for the lifetime of the variable.
class ScratchFolder {
 public:
  ScratchFolder() : path_(make_scratch_folder()) {}
  ~ScratchFolder() { remove_tree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, std::string_view bytes);
// The file's bytes; "<missing>" when it cannot be opened.
std::string read_file(const std::string& path);

#if defined(_WIN32)
inline constexpr const char* kNullDevice = "NUL";
#else
inline constexpr const char* kNullDevice = "/dev/null";
#endif

struct RunOptions {
  std::vector<std::string> prefix;     // words run before the program (setpriv ...)
  std::vector<std::string> arguments;  // given to the program
  std::vector<int> closed_handles;     // standard handles the program starts without
#if !defined(_WIN32)
  std::vector<std::pair<int, rlim_t>> limits;  // setrlimit resource and soft limit
#endif
  std::vector<std::string> environment;  // NAME=value, added to this process's own
  std::string standard_input = kNullDevice;
  int timeout_seconds = 30;
};

struct RunResult {
  int status = -1;     // the exit status, or 128 plus the signal that ended the program
  std::string output;  // standard output
  std::string errors;  // standard error
};

// The words that start a built program: its path, after the launcher that runs the target's
// programs on this host where the tests run under an emulator (PROGRAM_LAUNCHER).
std::vector<std::string> program_command(const std::string& program);

// Runs a program (after the prefix words, if any) in the given folder and waits for it.
RunResult run_in_folder(const std::string& program, const std::string& folder,
                        const RunOptions& options = {});

// A failure report naming the program's own source file and the line of a check, the number
// as status, and one line on standard error that says it in words.
void expect_report(const RunResult& result, int number, const std::string& program,
                   const std::string& source);

}  // namespace packtext::testing_support

#endif  // TESTS_TEST_SUPPORT_H_
