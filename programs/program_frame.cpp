/*
 * Carries a program from its start to its exit status. start_program records the program's
 * description, prepares the host and deals with arguments; it comes first because explanations and
 * notices need that description. From then on check_io looks at the pending error left by the file
 * layer and, if there is one, passes it to stop_with_error, which writes the report and the line
 * in words. Normal and failed ends both go through leave, which first hands over buffered whole
 * blocks, while answers to arguments exit directly. Messages are built in fixed buffers on the
 * stack.
 */
#include "programs/program_frame.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "programs/failure_words.h"
#include "programs/text_line_file.h"

#if !defined(PROGRAM_VERSION)
#error "PROGRAM_VERSION must name the version"
#endif

namespace packtext::programs {

namespace {

// Null until start_program sets it. Only the pointer is kept, so the description must live as long
// as the program.
const ProgramInfo* running = nullptr;

// The longest argument shown whole in a message; a longer one is cut and ends in "...".
constexpr std::size_t kShownArgument = 60;

// A message of up to this many bytes; longer ones are cut.
constexpr int kMessageBytes = 512;

struct Message {
  // n counts the characters without the closing zero and never passes 511, so there is room for
  // that zero at text[n].
  char text[kMessageBytes];
  int n = 0;
};

[[gnu::format(printf, 2, 0)]] void add_v(Message& message, const char* format, va_list items) {
  const auto space = static_cast<std::size_t>(kMessageBytes - message.n);
  const int added = std::vsnprintf(message.text + message.n, space, format, items);
  // vsnprintf returns the length the whole text would have had, not what it stored. At n = 500,
  // adding 40 characters stores 11 and returns 40; the limit makes n 511 rather than 540. Later
  // additions then find space only for the closing zero.
  if (added > 0) message.n = std::min(message.n + added, kMessageBytes - 1);
}

[[gnu::format(printf, 2, 3)]] void add(Message& message, const char* format, ...) {
  va_list items;
  va_start(items, format);
  add_v(message, format, items);
  va_end(items);
}

int write_message(Stream stream, const Message& message) {
  return host_write_stream(stream, message.text, message.n);
}

[[noreturn]] void leave(int status) {
  write_whole_blocks();
  // A noted break replaces whatever status was due. The blocks are handed over before this test,
  // so the output file gets them either way.
  if (host_break_noted()) {
    host_write_stream(Stream::errors, "^C\r\n", 4);
    host_exit(kBreakStatus);
  }
  host_exit(status);
}

// The argument as a message shows it: cut where it is long, never inside a UTF-8 letter.
struct Shown {
  // Room for 60 bytes, the three dots and the closing zero.
  char text[kShownArgument + 4];
};

// The cut steps back while the first byte left out is a UTF-8 continuation byte. With a two-byte
// letter at bytes 59 and 60, n goes from 60 to 59 and the whole letter is dropped. The closing
// zero comes from the zeroed struct.
Shown shown(const char* argument) {
  Shown s{};
  std::size_t n = std::strlen(argument);
  const bool cut = n > kShownArgument;
  if (cut) {
    n = kShownArgument;
    while (n > 0 && (static_cast<unsigned char>(argument[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(s.text, argument, n);
  if (cut) std::memcpy(s.text + n, "...", 3);
  return s;
}

enum class Argument { help, version, option, word };

// Help and version are tested before the option mark, since they begin with it too. A mark
// standing alone, such as "-", counts as a word.
Argument kind_of(const char* argument) {
  if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
      (kHostWords.extra_help != nullptr && std::strcmp(argument, kHostWords.extra_help) == 0)) {
    return Argument::help;
  }
  if (std::strcmp(argument, "--version") == 0) return Argument::version;
  const char first = argument[0];
  const bool marked =
      first == '-' || (kHostWords.option_mark != 0 && first == kHostWords.option_mark);
  return marked && argument[1] != '\0' ? Argument::option : Argument::word;
}

// Writes the help or version text, and ends the program: with 0, or with kArgumentStatus and
// a line on standard error when standard output does not take it.
[[noreturn]] void answer(const ProgramInfo& program, const Message& text) {
  // Leaves through host_exit rather than leave: arguments are handled before any file is opened,
  // so no blocks are waiting.
  const int error = write_message(Stream::output, text);
  if (error == 0) host_exit(0);
  Message message;
  add(message, "%s: cannot write to standard output: %s (%03d)%s", program.name, error_words(error),
      error, kHostLineEnd);
  write_message(Stream::errors, message);
  host_exit(kArgumentStatus);
}

// Needs argc of at least 2, which start_program checks. Every path ends the program.
[[noreturn]] void take_arguments(const ProgramInfo& program, int argc, const char* const* argv) {
  const char* const first = argv[1];
  Message message;
  if (argc == 2 && kind_of(first) == Argument::help) {
    add(message, "Usage: %s%s%s%s", program.name, kHostLineEnd, program.summary, kHostLineEnd);
    add(message,
        "%s takes no arguments; %s, and --version, alone print this text and the version.%s",
        program.name, kHostWords.help_options, kHostLineEnd);
    add(message, "The manual: ");
    // The manual text is itself the format here, filled with the program's name twice, so its
    // conversions have to match two strings.
    add(message, kHostWords.manual, program.name, program.name);
    add(message, "%s", kHostLineEnd);
    answer(program, message);
  }
  if (argc == 2 && kind_of(first) == Argument::version) {
    add(message, "%s %s%s", program.name, PROGRAM_VERSION, kHostLineEnd);
    answer(program, message);
  }
  // A file name says most about what was meant; then an unknown option; then the options
  // that may only come alone.
  const char* const* end = argv + argc;
  // Searches all the arguments, so a file name is reported even when it comes after an unknown
  // option.
  const char* const* word =
      std::find_if(argv + 1, end, [](const char* a) { return kind_of(a) == Argument::word; });
  const char* const* option =
      std::find_if(argv + 1, end, [](const char* a) { return kind_of(a) == Argument::option; });
  if (word != end) {
    add(message,
        "%s: unknown argument '%s': %s reads %s in the current folder and takes no file names; "
        "for example: %s %s %s%s%s%s",
        program.name, shown(*word).text, program.name, program.input, kHostWords.copy_command,
        program.example, program.input, kHostWords.command_join, program.name, kHostLineEnd);
  } else if (option != end) {
    add(message, "%s: unknown option '%s'; see '%s --help'%s", program.name, shown(*option).text,
        program.name, kHostLineEnd);
  } else {
    // Reached only when every argument is a help or version option. A single one was answered
    // above, so there are at least two and argv[2] exists.
    add(message, "%s: '%s' and '%s' cannot be given together; give one alone%s", program.name,
        argv[1], argv[2], kHostLineEnd);
  }
  write_message(Stream::errors, message);
  host_exit(kArgumentStatus);
}

// The line in words that follows a report.
void explain(const ProgramInfo& program, int number) {
  Message message;
  const FileFailure& failure = pending_failure;
  // A failure may carry no name, and a null pointer must not reach %s.
  const char* const name = failure.name != nullptr ? failure.name : "a file";
  switch (failure.refusal) {
    case Refusal::same_file:
      add(message, "%s: %s is %s under another name; refusing to empty the input (%03d)",
          program.name, name, program.input, number);
      break;
    case Refusal::dangling_link:
      add(message, "%s: %s is a link to nothing; refusing to create a file through it (%03d)",
          program.name, name, number);
      break;
    case Refusal::none:
      add(message, "%s: cannot %s %s%s: %s (%03d)", program.name, operation_verb(failure.operation),
          name,
          failure.operation == FileOperation::fill_handle ? " in place of a closed standard handle"
                                                          : "",
          error_words(number), number);
      // The cause is optional: null means that nothing is added after the number.
      if (const char* cause = likely_cause(number, failure.operation); cause != nullptr) {
        add(message, ": %s", cause);
      }
      // Most often the program was given a file by name or standard input, which it does not
      // read.
      if (number == 2 && failure.operation == FileOperation::open_read &&
          kHostWords.command != nullptr) {
        add(message, ": %s reads files by name and standard input (%s %s)", kHostWords.command,
            kHostWords.command, program.command_example);
      }
      break;
  }
  // Added once after the switch, so every kind of explanation ends its line.
  add(message, "%s", kHostLineEnd);
  write_message(Stream::errors, message);
}

}  // namespace

void start_program(const ProgramInfo& program, int argc, const char* const* argv, const char* file,
                   int line) {
  // Set before host_start, so that a failure there can already be explained with the program's
  // name.
  running = &program;
  if (const int error = host_start(); error != 0) {
    // Filled in by hand because host_start hands back only a number, while explain takes the
    // operation and the name from here.
    pending_failure = {FileOperation::fill_handle, kHostWords.null_device, Refusal::none};
    // The return address is taken in this function itself, so it points just after the call in the
    // program's own code. Taken deeper down, it would name a place in the frame.
    stop_with_error(error, {file, line, __builtin_return_address(0)});
  }
  if (argc > 1) take_arguments(program, argc, argv);
}

void check_io(const char* file, int line) {
  // Costs one comparison when nothing has failed; otherwise the call does not return.
  if (pending_error != 0) {
    stop_with_error(pending_error, {file, line, __builtin_return_address(0)});
  }
}

void stop_with_error(int number, const CheckPlace& place) {
  // After a noted break both the report and the explanation are left out, and leave writes "^C"
  // instead.
  if (!host_break_noted()) {
    Message report;
    // The low eight bits are what the exit status gets as well, so the two agree. Three digits are
    // always shown: 2 becomes 002.
    add(report, "Runtime error %03d at ", number & 0xFF);
    // A negative segment means that the host has no such addresses, and the source place is shown
    // instead.
    if (const int segment = host_code_segment(); segment >= 0) {
      add(report, "%04X:%04X", static_cast<unsigned>(segment),
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(place.after_call) & 0xFFFF));
    } else {
      add(report, "%s:%d", place.file, place.line);
    }
    add(report, ".\r\n");
    // Before start_program has run there is no output name to compare with, so the report goes to
    // standard output.
    const bool into_output = running != nullptr && host_output_is(running->output);
    write_message(into_output ? Stream::errors : Stream::output, report);
    // With no operation recorded there is nothing to put into words, and the report stands alone.
    if (running != nullptr && pending_failure.operation != FileOperation::none) {
      explain(*running, number & 0xFF);
    }
  }
  leave(number & 0xFF);
}

void end_program(int status) {
  leave(status);
}

void write_notice(const char* format, ...) {
  // Without a started program there is no name to begin the line with, so nothing is written.
  if (host_break_noted() || running == nullptr) return;
  Message message;
  add(message, "%s: ", running->name);
  va_list items;
  va_start(items, format);
  // The caller's items go through add_v, because a va_list cannot be passed on through the dots of
  // add.
  add_v(message, format, items);
  va_end(items);
  add(message, "%s", kHostLineEnd);
  write_message(Stream::errors, message);
}

}  // namespace packtext::programs
