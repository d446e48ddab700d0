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
#include "lineio/text_line_file.h"

namespace testing_support {

// Bytes written as text with \xNN escapes read more easily as a list of values in failures.
std::string hex(std::string_view bytes);

// n copies of byte b.
std::string repeat(char b, int n);
// n copies of the bytes.
std::string repeat(std::string_view bytes, int n);

std::string bytes_of(const lineio::BoundedLine& line);

// A line method of bytes in, bytes out, run as the programs run it: from a line whose storage
// goes on past it (filled with 0xFF) into a room of room_size bytes whose bytes past the result
// must not matter (filled with 0xFE); the result replaces the line. Returns the method's cut.
using BytesMethod = int (*)(const std::uint8_t* bytes, int length, std::uint8_t* out, bool& cut);
bool run_through_bytes(BytesMethod method, int room_size, lineio::BoundedLine& line);

// A method of bytes in, bytes out over whole lines of a text, run as the programs run it: on a
// text whose buffer goes on past it (filled with 0xFF), into a room of room_size bytes and its
// spare bytes (filled with 0xFE). Checks that it took whole lines from the start, as
// lineio::split_line finds them with the capacity; that it wrote each as line_method turns it,
// with a CR LF, within the room; that it counted the lines and the cuts as line_method tells
// them; and that it stopped before a line only for the end of the text or for a room shorter
// than a longest line (the capacity) and a line end.
using TextMethod = lineio::TextCounts (*)(const std::uint8_t* text, int size, std::uint8_t* room,
                                          int room_size);
using LineMethod = bool (*)(lineio::BoundedLine& line);
void expect_text_by_lines(TextMethod method, LineMethod line_method, int capacity,
                          std::string_view text, int room_size);

// expect_text_by_lines on each of the named texts with each of the room sizes.
struct TextCase {
  const char* name;
  std::string text;
};
void expect_texts_by_lines(TextMethod method, LineMethod line_method, int capacity,
                           const std::vector<TextCase>& cases, const std::vector<int>& rooms);

// expect_text_by_lines on 400 random texts of 1 to 120 random_line lines, each ended by CR LF,
// a lone CR, CR CR LF or nothing (which runs it into the next), with rooms of min_room to
// 20000 bytes.
void expect_random_texts_by_lines(TextMethod method, LineMethod line_method, int capacity,
                                  std::string (*random_line)(std::mt19937&), std::uint32_t seed,
                                  int min_room);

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
// as status, and nothing on standard error.
void expect_report(const RunResult& result, int number, const std::string& source);

}  // namespace testing_support

#endif  // TESTS_TEST_SUPPORT_H_
