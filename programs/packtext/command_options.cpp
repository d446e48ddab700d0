/*
 * Turns the program's name and its arguments into one CommandOptions, or into the words that say
 * what is wrong with them. The name sets the starting action; the arguments are then read from
 * left to right, so that of two options for the same setting the later one mostly wins. Long
 * options with a short twin go through the same code as the twin, and the few without one are
 * applied in the reading loop. Conflicts between options are judged after the last argument, when
 * the whole line is known.
 */
#include "programs/packtext/command_options.h"

#include <string_view>

namespace packtext::programs {

#if defined(_WIN32)
// A const at namespace scope is private to its file unless it was declared extern before, so the
// header with that declaration has to stay included above.
const lib::LineEnds kHostLineEnds = lib::LineEnds::crlf;
#else
const lib::LineEnds kHostLineEnds = lib::LineEnds::lf;
#endif

namespace {

// The program's own name, without its folder and, on Windows, its ".exe", in lower case.
std::string own_name(const char* program) {
  // A null name counts as an empty one, which matches no companion, so the command then packs.
  std::string_view name = program != nullptr ? program : "";
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Runs after the lowering, so that "C:\Tools\UNPACKTEXT.EXE" also becomes "unpacktext". A name
  // that is nothing but ".exe" is left as it is.
  if (lower.size() > 4 && lower.ends_with(".exe")) lower.resize(lower.size() - 4);
  return lower;
}

// Takes one to four decimal digits, so the largest result is 9999 and n cannot overflow. A sign, a
// space or an empty value is refused, and threads is then left unchanged.
bool read_threads(std::string_view value, int& threads) {
  if (value.empty() || value.size() > 4) return false;
  int n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  threads = n;
  return true;
}

// One long spelling. With same_as set, the option is handed to apply as that letter; with 0,
// read_command_line needs a branch for its name, or the option would be accepted and do nothing.
struct LongOption {
  const char* name;
  char same_as;  // the short option it is, or 0
  bool takes_value;
};

// Names are compared whole, so a shortened one such as --verb is unknown. A new entry that takes a
// value and has a short twin must also be listed in takes_value below.
constexpr LongOption kLongOptions[] = {
    {"unpack", 'd', false},    {"decompress", 'd', false}, {"uncompress", 'd', false},
    {"stdout", 'c', false},    {"to-stdout", 'c', false},  {"keep", 'k', false},
    {"force", 'f', false},     {"test", 't', false},       {"list", 'l', false},
    {"recursive", 'r', false}, {"quiet", 'q', false},      {"verbose", 'v', false},
    {"suffix", 'S', true},     {"threads", 'T', true},     {"output", 'o', true},
    {"help", 'h', false},      {"version", 'V', false},    {"rm", 0, false},
    {"lf", 0, false},          {"crlf", 0, false},         {"allow-loss", 0, false},
};

// Applies one option; false with the words when it is wrong.
bool apply(char option, std::string_view value, CommandOptions& options, CommandLine& outcome,
           std::string& words) {
  switch (option) {
    case 'd':  // -t and -l unpack already, so -d with them tests or lists, as in gzip
      // Only pack is changed, so -t -d and -d -t both test.
      if (options.action == Action::pack) options.action = Action::unpack;
      return true;
    case 'c':
      options.to_stdout = true;
      return true;
    case 'k':  // keeping the input is the default; after --rm, as in zstd, it keeps it again
      options.remove_input = false;
      return true;
    case 'f':
      options.force = true;
      return true;
    case 't':
      options.action = Action::test;
      return true;
    case 'l':
      options.action = Action::list;
      return true;
    case 'r':
      options.recursive = true;
      return true;
    case 'q':
      options.verbosity = 0;
      return true;
    case 'v':
      options.verbosity = 2;
      return true;
    case 'h':
      // Reading goes on after this, so a wrong option further along still ends in wrong, and of -h
      // and -V the later one decides.
      outcome = CommandLine::help;
      return true;
    case 'V':
      outcome = CommandLine::version;
      return true;
    case 'S':
      if (value.empty()) {
        words = "-S takes a suffix such as .w; an empty one would name the output as its input";
        return false;
      }
      if (value.find_first_of("/\\") != std::string_view::npos) {
        words = "-S takes a suffix such as .w, without a folder";
        return false;
      }
      options.suffix = value;
      return true;
    case 'o':
      // An empty output stands for no -o at all in CommandOptions, so an empty name has to be
      // refused here.
      if (value.empty()) {
        words = "-o takes the name of the output";
        return false;
      }
      options.output = value;
      return true;
    case 'T':
      if (!read_threads(value, options.threads)) {
        words = "-T takes a number of threads, 0 for every core";
        return false;
      }
      return true;
    default:
      words = std::string("unknown option -") + option;
      return false;
  }
}

bool takes_value(char option) {
  return option == 'S' || option == 'o' || option == 'T';
}

}  // namespace

// The name must be longer than the suffix, so that taking the suffix off leaves something: "a.w"
// has the suffix ".w", but ".w" alone does not.
bool has_suffix(const std::string& name, const std::string& suffix) {
  return name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Sets options afresh, whatever they held. When it returns wrong, words is set and options may be
// filled only in part, up to the argument that failed.
CommandLine read_command_line(const char* program, int argc, const char* const* argv,
                              CommandOptions& options, std::string& words) {
  options = {};
  // line_ends has no default of its own in CommandOptions, so the host's is set before any
  // argument can change it.
  options.line_ends = kHostLineEnds;
  const std::string name = own_name(program);
  if (name == "unpacktext") options.action = Action::unpack;
  // The names only set a start that options can still change: packtextcat -t tests, and there is
  // no option that turns back to packing.
  if (name == "packtextcat") {
    options.action = Action::unpack;
    options.to_stdout = true;
  }
  CommandLine outcome = CommandLine::run;
  bool names_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // A lone "-" is kept as a file name, here and after "--" alike. An empty argument does not
    // start with "-" and so is a file name too.
    if (names_only || word == "-" || !word.starts_with("-")) {
      options.files.emplace_back(word);
      continue;
    }
    if (word == "--") {
      names_only = true;
      continue;
    }
    if (word.starts_with("--")) {
      std::string_view option = word.substr(2);
      std::string_view value;
      // Split at the first '=', so a value may hold more of them: --suffix=.a=b gives ".a=b".
      const std::size_t equals = option.find('=');
      const bool has_value = equals != std::string_view::npos;
      if (has_value) {
        value = option.substr(equals + 1);
        option = option.substr(0, equals);
      }
      const LongOption* found = nullptr;
      for (const LongOption& known : kLongOptions) {
        if (option == known.name) found = &known;
      }
      if (found == nullptr) {
        words = "unknown option " + std::string(word);
        return CommandLine::wrong;
      }
      if (has_value && !found->takes_value) {
        words = "--" + std::string(option) + " takes no value";
        return CommandLine::wrong;
      }
      if (found->takes_value && !has_value) {
        if (i + 1 == argc) {
          words = "--" + std::string(option) + " takes a value";
          return CommandLine::wrong;
        }
        // The next argument is the value whatever it looks like: --output -d names the output
        // "-d". The same holds for short options below.
        value = argv[++i];
      }
      if (found->same_as != 0) {
        if (!apply(found->same_as, value, options, outcome, words)) return CommandLine::wrong;
      } else if (option == "rm") {
        options.remove_input = true;
      } else if (option == "lf") {
        options.line_ends = lib::LineEnds::lf;
      } else if (option == "crlf") {
        options.line_ends = lib::LineEnds::crlf;
      } else if (option == "allow-loss") {
        options.allow_loss = true;
      }
      continue;
    }
    // Short options, run together; one that takes a value takes the rest of the word, or the
    // next word.
    for (std::size_t at = 1; at < word.size(); ++at) {
      const char option = word[at];
      std::string_view value;
      if (takes_value(option)) {
        // In -dcT4, d and c are applied first and T then takes "4". An '=' is not skipped here, so
        // -T=4 is refused as no number.
        if (at + 1 < word.size()) {
          value = word.substr(at + 1);
        } else if (i + 1 < argc) {
          value = argv[++i];
        } else {
          words = std::string("-") + option + " takes a value";
          return CommandLine::wrong;
        }
        // The rest of the word was the value, so this ends the loop over its letters once the
        // option is applied.
        at = word.size();
      }
      if (!apply(option, value, options, outcome, words)) return CommandLine::wrong;
    }
  }
  // Help and version come before the checks of conflicts, so -h is answered even beside options
  // that do not go together.
  if (outcome != CommandLine::run) return outcome;
  // No input at all passes, since -o may name the output of standard input.
  if (!options.output.empty() && options.files.size() > 1) {
    words = "-o names the output of a single input, and " + std::to_string(options.files.size()) +
            " are given";
    return CommandLine::wrong;
  }
  // The name packtextcat sets to_stdout as -c does, so -o is refused under that name too.
  if (!options.output.empty() && options.to_stdout) {
    words = "-o and -c name two outputs; give one of them";
    return CommandLine::wrong;
  }
  return CommandLine::run;
}

std::string command_help() {
  return "Usage: packtext [OPTION]... [FILE]...\n"
         "Pack English text files into FILE.w with a fixed phrase dictionary, or unpack them.\n"
         "With no FILE, or when FILE is -, read standard input and write standard output.\n"
         "\n"
         "  -d, --unpack      unpack FILE.w into FILE (unpacktext does the same)\n"
         "  -c, --stdout      write to standard output, keeping every file (packtextcat: -dc)\n"
         "  -o NAME           name the output of a single input\n"
         "  -k, --keep        keep the input (the default)\n"
         "      --rm          remove the input once its output is whole\n"
         "  -f, --force       overwrite outputs, read links, write packed data to a terminal\n"
         "  -t, --test        check that packed files are whole and unpack without a cut\n"
         "  -l, --list        list packed files: sizes, ratio, lines and notes\n"
         "  -r, --recursive   go into folders\n"
         "  -S, --suffix=SUF  use SUF instead of .w\n"
         "  -T, --threads=N   use N threads, 0 for every core (the default)\n"
         "      --lf          the text has LF line ends (the default on Linux and other POSIX\n"
         "                    hosts)\n"
         "      --crlf        the text has CR LF line ends, as on DOS (the default on Windows)\n"
         "      --allow-loss  write a file even if its text would not come back byte for byte\n"
         "  -q, --quiet       say nothing but errors\n"
         "  -v, --verbose     say what each file came to\n"
         "  -h, --help        print this help and exit\n"
         "  -V, --version     print the version and exit\n"
         "\n"
         "Exit status: 0 when all went well, 1 after an error, 2 after a warning.\n"
         "A packed file unpacks with the program unpack, here and on DOS, and the other way\n"
         "round; see packtext(1).\n";
}

std::string command_version() {
  // PROGRAM_VERSION has to be a string literal, as it is joined to its neighbours when compiled.
  return "packtext " PROGRAM_VERSION "\n";
}

}  // namespace packtext::programs
