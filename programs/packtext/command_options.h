// The packtext command's options, read from its command line as gzip, zstd and lz4 read
// theirs: short options alone or run together (-dc, -T4, -T 4, -S.pk), long ones with = or
// a separate value, "--" before names that start with "-", and "-" for standard input. The
// companions are the same program by another name: unpacktext unpacks, packtextcat unpacks
// to standard output.

#ifndef PROGRAMS_PACKTEXT_COMMAND_OPTIONS_H_
#define PROGRAMS_PACKTEXT_COMMAND_OPTIONS_H_

#include <string>
#include <vector>

#include "lib/text_stream.h"

namespace packtext::programs {

enum class Action { pack, unpack, test, list };

// What the command does and with what.
struct CommandOptions {
  Action action = Action::pack;
  bool to_stdout = false;     // -c
  bool remove_input = false;  // --rm
  bool force = false;         // -f
  bool recursive = false;     // -r
  bool allow_loss = false;    // --allow-loss
  int verbosity = 1;          // 0 with -q, 2 with -v
  int threads = 0;            // -T: 0 for every core
  lib::LineEnds line_ends;    // --lf, --crlf; the host's text by default
  std::string suffix = ".w";
  std::string output;              // -o, for a single input
  std::vector<std::string> files;  // "-" for standard input; none for standard input too
};

// The line ends of the host's own text files: LF on POSIX hosts, CR LF on Windows.
extern const lib::LineEnds kHostLineEnds;

// What reading the command line came to.
enum class CommandLine {
  run,
  help,     // -h: print command_help
  version,  // -V: print command_version
  wrong     // the words say why
};

// Whether name ends in suffix and holds more than it: a name that -d takes, and -r packs no
// more.
bool has_suffix(const std::string& name, const std::string& suffix);

// Reads the arguments after the program's name, which names the companion it runs as.
CommandLine read_command_line(const char* program, int argc, const char* const* argv,
                              CommandOptions& options, std::string& words);

std::string command_help();
std::string command_version();

}  // namespace packtext::programs

#endif  // PROGRAMS_PACKTEXT_COMMAND_OPTIONS_H_
