// What the messages to people say differently on each host: the words of POSIX, Windows and
// DOS side by side. Each host's console file takes its own as kHostWords (host_console.h);
// the tests, which run the programs of one host, read the others' here, so that the documents
// of every host are held to the words its programs print.

#ifndef PROGRAMS_HOST_WORDS_H_
#define PROGRAMS_HOST_WORDS_H_

namespace packtext::programs {

struct HostWords {
  const char* null_device;   // "/dev/null"
  const char* copy_command;  // copies a file: "cp"
  const char* command_join;  // runs one command after another on a command line: " && "
  const char* manual;        // where a program's manual is; each %s stands for its name
  const char* help_options;  // the help option's spellings, as the help text names them
  const char* extra_help;    // a spelling of the help option of this host's own, or nullptr
  char option_mark;          // begins an option of this host's own kind besides '-', or 0
  const char* lf_advice;     // how to give a file CR LF line ends; %s stands for its name
  const char* command;       // the command over files by name and standard input, or nullptr
};

inline constexpr HostWords kPosixWords{.null_device = "/dev/null",
                                       .copy_command = "cp",
                                       .command_join = " && ",
                                       .manual = "man %s",
                                       .help_options = "-h or --help",
                                       .extra_help = nullptr,
                                       .option_mark = 0,
                                       .lf_advice = "for example with: unix2dos -n FILE %s",
                                       .command = "packtext"};

inline constexpr HostWords kWin32Words{
    .null_device = "NUL",
    .copy_command = "copy",
    .command_join = " && ",
    .manual = "%s.txt, beside %s.exe",
    .help_options = "-h, /? or --help",
    .extra_help = "/?",
    .option_mark = '/',
    .lf_advice = "for example in PowerShell: Get-Content FILE | Set-Content %s",
    .command = "packtext"};

inline constexpr HostWords kDosWords{
    .null_device = "NUL",
    .copy_command = "copy",
    .command_join = ", then ",
    .manual = "README.TXT, beside the programs",
    .help_options = "-h, /? or --help",
    .extra_help = "/?",
    .option_mark = '/',
    .lf_advice = "for example with an editor that saves CR LF line ends",
    .command = nullptr};

}  // namespace packtext::programs

#endif  // PROGRAMS_HOST_WORDS_H_
