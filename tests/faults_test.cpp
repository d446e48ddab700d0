// The built programs under faults: limits, folders in place of files, files another user may
// not use, failing reads, writes and closes, and break keys during a run that reads a FIFO.

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/built_programs.h"
#include "tests/test_support.h"

namespace packtext {
namespace {

using testing_support::hex;
using testing_support::kPack;
using testing_support::kUnpack;
using testing_support::Program;
using testing_support::read_file;
using testing_support::run_in_folder;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::ScratchFolder;
using testing_support::write_file;

constexpr std::size_t kBlock = 128;  // the output reaches the file in blocks of this size

void expect_outcome(const RunResult& result, int number, const Program& program) {
  if (number != 0) {
    expect_report(result, number, program);
    return;
  }
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "");
}

// Every name in the folder, hidden ones too, in order.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const char* const kPacktext = PACKTEXT_PROGRAM;

// Compares long byte strings, naming the first difference instead of printing them.
void expect_bytes(const std::string& actual, const std::string& expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  EXPECT_TRUE(actual == expected) << actual.size() << " bytes instead of " << expected.size()
                                  << ", the first difference at " << (a - actual.begin());
}

RunOptions with_limit(int resource, rlim_t value) {
  RunOptions options;
  options.limits = {{resource, value}};
  return options;
}

// The output of a run without faults.
std::string output_without_faults(const Program& program, const std::string& input) {
  ScratchFolder folder;
  write_file(folder / program.input, input);
  const RunResult result = run_in_folder(program.path, folder.path());
  EXPECT_EQ(result.status, 0) << program.name << " fails without faults";
  return read_file(folder / program.output);
}

// A text, its packed form, and that restored.
struct Texts {
  std::string text;
  std::string packed;
  std::string restored;

  explicit Texts(std::string original)
      : text(std::move(original)),
        packed(output_without_faults(kPack, text)),
        restored(output_without_faults(kUnpack, packed)) {}

  const std::string& input_of(const Program& program) const {
    return &program == &kPack ? text : packed;
  }
  const std::string& output_of(const Program& program) const {
    return &program == &kPack ? packed : restored;
  }
};

const Texts& sample() {
  static const Texts texts(read_file(SAMPLE_TEXT));
  return texts;
}

// The sample many times over, 1.3 MB, so that regular files take several requests even if
// they are served in large ones.
const Texts& long_sample() {
  static const Texts texts = [] {
    std::string text;
    for (int i = 0; i < 256; ++i) text += sample().text;
    return Texts(std::move(text));
  }();
  return texts;
}

// A line short enough to reach the file only at the close.
const Texts& one_line() {
  static const Texts texts("the cat\r\n");
  return texts;
}

TEST(FaultsTest, FileSizeLimitKeepsTheBlocksBelowIt) {
  constexpr rlim_t kLimit = 1024;  // ulimit -f 1
  for (const Program* program : {&kPack, &kUnpack}) {
    SCOPED_TRACE(program->name);
    const std::string& good = sample().output_of(*program);
    ASSERT_GT(good.size(), kLimit + kBlock);
    ScratchFolder folder;
    write_file(folder / program->input, sample().input_of(*program));
    const RunResult result =
        run_in_folder(program->path, folder.path(), with_limit(RLIMIT_FSIZE, kLimit));
    expect_report(result, 101, *program);
    expect_bytes(read_file(folder / program->output), good.substr(0, kLimit));
  }
}

TEST(FaultsTest, FolderInPlaceOfAFile) {
  // A folder in place of the input of pack is in programs_test; here the others, each with
  // the program's other file, which must be left as it was.
  struct Case {
    const Program* program;
    const char* folder_name;
    const char* kept_name;
    std::string kept_bytes;
  };
  const Case cases[] = {
      {&kPack, "w.w", "q.q", sample().text},
      {&kUnpack, "w.w", "e.e", "kept"},
      {&kUnpack, "e.e", "w.w", sample().packed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program->name) + " with a folder " + c.folder_name);
    ScratchFolder folder;
    ASSERT_EQ(mkdir((folder / c.folder_name).c_str(), 0755), 0);
    write_file(folder / c.kept_name, c.kept_bytes);
    expect_report(run_in_folder(c.program->path, folder.path()), 5, *c.program);
    EXPECT_EQ(read_file(folder / c.kept_name), c.kept_bytes);
  }
}

// Marks this process's handles above standard error close-on-exec, so that a program run
// from here starts with exactly three, whatever this process inherited.
void keep_handles_from_children() {
  DIR* handles = opendir("/proc/self/fd");
  ASSERT_NE(handles, nullptr);
  std::vector<int> numbers;
  while (const dirent* entry = readdir(handles)) {
    if (entry->d_name[0] != '.') numbers.push_back(std::atoi(entry->d_name));
  }
  closedir(handles);
  for (const int handle : numbers) {
    if (handle > 2) fcntl(handle, F_SETFD, fcntl(handle, F_GETFD) | FD_CLOEXEC);
  }
}

TEST(FaultsTest, TooFewHandles) {
  // Handles 0 to 2 are standard input, output and error. With a limit of 3 the dynamic
  // loader cannot open the C library and the program never starts; the loader's handles are
  // closed again before main, so whenever the program starts, its first open has a handle.
  // With 4, the input gets handle 3 and the output cannot be created.
  constexpr rlim_t kLimit = 4;
  keep_handles_from_children();
  struct Case {
    const Program* program;
    bool input_there;
    int number;
  };
  const Case cases[] = {
      {&kPack, false, 2},  // the first open has its handle, and finds no file
      {&kPack, true, 4},
      {&kUnpack, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program->name) + (c.input_there ? "" : " without input"));
    ScratchFolder folder;
    if (c.input_there) write_file(folder / c.program->input, sample().input_of(*c.program));
    write_file(folder / c.program->output, "kept");
    const RunResult result =
        run_in_folder(c.program->path, folder.path(), with_limit(RLIMIT_NOFILE, kLimit));
    expect_report(result, c.number, *c.program);
    EXPECT_EQ(read_file(folder / c.program->output), "kept");
  }
}

// The least a failure after that many bytes of the call's kind must leave in the output:
// after a write, those bytes; after a read, the whole blocks of the lines read completely.
std::size_t least_kept(const Program* program, const Texts& texts, const std::string& call,
                       int after) {
  const auto bytes = static_cast<std::size_t>(after);
  if (call == "write") return bytes;
  const std::string& input = texts.input_of(*program);
  const std::size_t lines_end = input.rfind("\r\n", bytes - 2) + 2;
  return output_without_faults(*program, input.substr(0, lines_end)).size() / kBlock * kBlock;
}

TEST(FaultsTest, InjectedFailures) {
  // What the output file holds afterwards.
  enum class Holds {
    everything,  // the whole output of a run without faults
    nothing,
    whole_blocks,  // the start of that, in whole 128-byte blocks, at least what was due
  };
  struct Case {
    const Program* program;
    const Texts& texts;
    const char* call;
    int nth;    // the call to disturb, counting the calls of its kind
    int after;  // if not 0, instead: the first call after that many bytes went through
    int error;
    bool short_count;
    int number;
    Holds holds;
  };
  constexpr int kKiB = 1024;
  const Texts& text = long_sample();
  const Case cases[] = {
      {&kPack, text, "read", 0, 128 * kKiB, EIO, false, 161, Holds::whole_blocks},
      {&kUnpack, text, "read", 0, 128 * kKiB, EIO, false, 161, Holds::whole_blocks},
      {&kPack, text, "read", 2, 0, EINTR, false, 0, Holds::everything},
      {&kPack, text, "read", 2, 0, 0, true, 0, Holds::everything},
      {&kPack, text, "write", 0, 64 * kKiB, EIO, false, 160, Holds::whole_blocks},
      {&kUnpack, text, "write", 0, 64 * kKiB, EIO, false, 160, Holds::whole_blocks},
      {&kPack, one_line(), "write", 1, 0, EIO, false, 160, Holds::nothing},  // at the close
      {&kPack, text, "write", 1, 0, ENOSPC, false, 101, Holds::nothing},
      {&kUnpack, text, "write", 0, 64 * kKiB, ENOSPC, false, 101, Holds::whole_blocks},
      {&kPack, text, "write", 0, 64 * kKiB, 0, false, 101, Holds::whole_blocks},  // stores nothing
      {&kPack, text, "write", 2, 0, EINTR, false, 0, Holds::everything},
      {&kPack, text, "write", 2, 0, 0, true, 0, Holds::everything},  // stores half, then the rest
      {&kPack, text, "close", 1, 0, EIO, false, 160, Holds::everything},
      {&kUnpack, text, "close", 1, 0, EIO, false, 160, Holds::everything},
      {&kPack, text, "close", 1, 0, EBADF, false, 6, Holds::everything},
      {&kPack, text, "close", 1, 0, EINTR, false, 0, Holds::everything},
  };
  for (const Case& c : cases) {
    const std::string when = c.after != 0 ? "FAULT_AFTER=" + std::to_string(c.after)
                                          : "FAULT_NTH=" + std::to_string(c.nth);
    SCOPED_TRACE(std::string(c.program->name) + ": " + c.call + " " + when + " errno " +
                 std::to_string(c.error) + (c.short_count ? " short" : ""));
    ScratchFolder folder;
    write_file(folder / c.program->input, c.texts.input_of(*c.program));
    RunOptions options;
    options.environment = {
        std::string("LD_PRELOAD=") + IO_FAULT_SHIM,
        std::string("FAULT_CALL=") + c.call,
        when,
        "FAULT_ERRNO=" + std::to_string(c.error),
        std::string("FAULT_SHORT=") + (c.short_count ? "1" : "0"),
    };
    expect_outcome(run_in_folder(c.program->path, folder.path(), options), c.number, *c.program);
    const std::string& good = c.texts.output_of(*c.program);
    const std::string written = read_file(folder / c.program->output);
    switch (c.holds) {
      case Holds::everything:
        expect_bytes(written, good);
        break;
      case Holds::nothing:
        EXPECT_EQ(written, "");
        break;
      case Holds::whole_blocks:
        EXPECT_GE(written.size(), least_kept(c.program, c.texts, c.call, c.after));
        EXPECT_LT(written.size(), good.size());
        EXPECT_EQ(written.size() % kBlock, 0u);
        expect_bytes(written, good.substr(0, written.size()));
        break;
    }
  }
}

// After the report, the line in words: what failed, on which file, and its likely cause, for
// each number the programs give and each refusal.
TEST(FaultsTest, EachFailureIsExplained) {
  enum class Setup {
    none,
    missing_input,
    input_through_a_file,
    folder_output,
    same_file,
    dangling
  };
  struct Case {
    const Program* program;
    Setup setup;
    const char* call;  // disturbed by the shim, with the errno, if not null
    int error;
    rlim_t handles;  // a limit on open handles, if not 0
    int number;
    const char* words;
  };
  const Case cases[] = {
      {&kPack, Setup::missing_input, nullptr, 0, 0, 2,
       "pack: cannot open q.q: no such file (002): packtext reads files by name and standard "
       "input (packtext notes.txt)"},
      {&kUnpack, Setup::missing_input, nullptr, 0, 0, 2,
       "unpack: cannot open w.w: no such file (002): packtext reads files by name and standard "
       "input (packtext -d notes.w)"},
      {&kPack, Setup::input_through_a_file, nullptr, 0, 0, 3,
       "pack: cannot open q.q: no such folder, or a bad name (003): a folder on its way is "
       "missing or is a file, or links lead round in a loop"},
      {&kPack, Setup::none, nullptr, 0, 4, 4,
       "pack: cannot create w.w: too many open files (004): this program or the system has too "
       "many files open"},
      {&kUnpack, Setup::folder_output, nullptr, 0, 0, 5,
       "unpack: cannot create e.e: access denied (005): the folder may be read-only, the file "
       "not yours to write, or a folder in its place"},
      {&kPack, Setup::same_file, nullptr, 0, 0, 5,
       "pack: w.w is q.q under another name; refusing to empty the input (005)"},
      {&kUnpack, Setup::same_file, nullptr, 0, 0, 5,
       "unpack: e.e is w.w under another name; refusing to empty the input (005)"},
      {&kPack, Setup::dangling, nullptr, 0, 0, 5,
       "pack: w.w is a link to nothing; refusing to create a file through it (005)"},
      {&kPack, Setup::none, "close", EBADF, 0, 6, "pack: cannot close w.w: invalid handle (006)"},
      {&kPack, Setup::none, "write", ENOSPC, 0, 101,
       "pack: cannot write w.w: disk full (101): the disk or your quota is full, or the file "
       "has grown past a limit"},
      {&kUnpack, Setup::none, "write", EROFS, 0, 150,
       "unpack: cannot write e.e: write-protected medium (150): the disk or its file system is "
       "read-only"},
      {&kPack, Setup::none, "read", ENXIO, 0, 152,
       "pack: cannot read q.q: drive not ready (152): the device is missing or not ready"},
      {&kPack, Setup::none, "write", EIO, 0, 160,
       "pack: cannot write w.w: write fault (160): the disk or device may be failing"},
      {&kUnpack, Setup::none, "read", EIO, 0, 161,
       "unpack: cannot read w.w: read fault (161): the disk or device may be failing"},
      {&kPack, Setup::none, "write", EPIPE, 0, 162,
       "pack: cannot write w.w: general failure (162): if it is a pipe, the program reading it "
       "may have stopped"},
  };
  keep_handles_from_children();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ScratchFolder folder;
    const std::string input = folder / c.program->input;
    const std::string output = folder / c.program->output;
    switch (c.setup) {
      case Setup::missing_input:
        break;
      case Setup::input_through_a_file:
        write_file(folder / "file", "");
        ASSERT_EQ(symlink("file/x", input.c_str()), 0);
        break;
      case Setup::folder_output:
        write_file(input, sample().input_of(*c.program));
        ASSERT_EQ(mkdir(output.c_str(), 0755), 0);
        break;
      case Setup::same_file:
        write_file(input, sample().input_of(*c.program));
        ASSERT_EQ(link(input.c_str(), output.c_str()), 0);
        break;
      case Setup::dangling:
        write_file(input, sample().input_of(*c.program));
        ASSERT_EQ(symlink("made", output.c_str()), 0);
        break;
      case Setup::none:
        write_file(input, sample().input_of(*c.program));
        break;
    }
    RunOptions options;
    if (c.handles != 0) options = with_limit(RLIMIT_NOFILE, c.handles);
    if (c.call != nullptr) {
      options.environment = {std::string("LD_PRELOAD=") + IO_FAULT_SHIM,
                             std::string("FAULT_CALL=") + c.call,
                             "FAULT_ERRNO=" + std::to_string(c.error)};
    }
    const RunResult result = run_in_folder(c.program->path, folder.path(), options);
    expect_report(result, c.number, *c.program);
    EXPECT_EQ(result.errors, std::string(c.words) + "\n");
  }
}

// True when every folder above the path, and the path itself, may be searched (or run) by any
// user.
bool open_to_others(const std::filesystem::path& path) {
  for (std::filesystem::path step = path;; step = step.parent_path()) {
    struct stat status {};
    if (stat(step.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
    if (step == step.parent_path()) return true;
  }
}

TEST(FaultsTest, FilesAnotherUserMayNotUse) {
  // The superuser may use any file; the programs run as nobody instead.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  const char* setpriv = "/usr/bin/setpriv";
  if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "needs " << setpriv;
  RunOptions as_nobody;
  as_nobody.prefix = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  struct Case {
    const Program* program;
    const char* locked_name;
    mode_t locked_mode;
    const char* other_name;
  };
  // The other file may be written by anyone, so that touching it would show.
  const Case cases[] = {
      {&kPack, "q.q", 0000, "w.w"},
      {&kPack, "w.w", 0444, "q.q"},
      {&kUnpack, "w.w", 0000, "e.e"},
      {&kUnpack, "e.e", 0444, "w.w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program->name) + " with " + c.locked_name);
    ScratchFolder folder;
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    if (!open_to_others(folder.path())) GTEST_SKIP() << "scratch folders are not reachable";
    std::string program = c.program->path;
    if (!open_to_others(program)) {
      program = folder / c.program->name;
      std::filesystem::copy_file(c.program->path, program);
      ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    }
    const std::string locked_bytes = "old";
    const std::string other_bytes = sample().input_of(*c.program);
    write_file(folder / c.locked_name, locked_bytes);
    write_file(folder / c.other_name, other_bytes);
    ASSERT_EQ(chmod((folder / c.locked_name).c_str(), c.locked_mode), 0);
    ASSERT_EQ(chmod((folder / c.other_name).c_str(), 0666), 0);
    expect_report(run_in_folder(program, folder.path(), as_nobody), 5, *c.program);
    EXPECT_EQ(read_file(folder / c.locked_name), locked_bytes);
    EXPECT_EQ(read_file(folder / c.other_name), other_bytes);
  }
}

// Break keys. The program reads "q.q", a FIFO; the test opens the FIFO's other end, which
// waits until the program has opened its end and so is past setting up its signal handlers.
// Every wait ends at a deadline.

volatile sig_atomic_t deadline_passed = 0;

extern "C" void on_deadline(int /*signal*/) {
  deadline_passed = 1;
}

// Interrupts the blocking calls of this process (no SA_RESTART) once the time is up, and
// ignores SIGPIPE meanwhile, so that writing to a program that has ended fails instead.
class Deadline {
 public:
  explicit Deadline(unsigned seconds) {
    struct sigaction action {};
    action.sa_handler = on_deadline;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &old_alarm_);
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, &old_pipe_);
    deadline_passed = 0;
    alarm(seconds);
  }
  ~Deadline() {
    alarm(0);
    sigaction(SIGALRM, &old_alarm_, nullptr);
    sigaction(SIGPIPE, &old_pipe_, nullptr);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  bool passed() const { return deadline_passed != 0; }

 private:
  struct sigaction old_alarm_ {};
  struct sigaction old_pipe_ {};
};

// Handles a background run starts with instead of the null device and the captured files.
struct Handles {
  int input = -1;
  int output = -1;
  int errors = -1;
};

// A program started in a folder and left running, its standard output and error captured.
class BackgroundRun {
 public:
  // ignored_signal (0 for none) is left ignored for the program, the others at their default.
  BackgroundRun(const std::string& program, const std::string& folder, int ignored_signal,
                const std::vector<std::string>& arguments = {}, Handles handles = {}) {
    const std::string out_path = capture_ / "out";
    const std::string err_path = capture_ / "err";
    std::vector<std::string> words = testing_support::program_command(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int number : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP}) {
      std::signal(number, number == ignored_signal ? SIG_IGN : SIG_DFL);
    }
    const int in = handles.input >= 0 ? handles.input : open("/dev/null", O_RDONLY);
    const int out = handles.output >= 0
                        ? handles.output
                        : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = handles.errors >= 0
                        ? handles.errors
                        : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(folder.c_str()) != 0) {
      _exit(120);
    }
    alarm(30);  // survives the exec
    execv(argv[0], argv.data());
    _exit(122);
  }
  // Never leaves the program running.
  ~BackgroundRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  bool started() const { return pid_ > 0; }

  // Waits until the program has taken everything from the FIFO and sleeps, which it does only
  // when it waits for more; false at the deadline.
  bool wait_until_reading(int fifo, const Deadline& deadline) const {
    const std::string stat_path = "/proc/" + std::to_string(pid_) + "/stat";
    while (!deadline.passed()) {
      int waiting = 0;
      if (ioctl(fifo, FIONREAD, &waiting) != 0) return false;
      const std::string stat = read_file(stat_path);
      const std::size_t name_end = stat.rfind(')');
      if (waiting == 0 && name_end != std::string::npos && stat.compare(name_end, 3, ") S") == 0) {
        return true;
      }
      usleep(1000);
    }
    return false;
  }
  void send(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }

  // Waits for the end, or for the deadline; the status as RunResult has it, or -1.
  int wait(const Deadline& deadline) {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t ended = -1;
    do {
      ended = waitpid(pid_, &status, 0);
    } while (ended < 0 && errno == EINTR && !deadline.passed());
    if (ended != pid_) return -1;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string output() const { return read_file(capture_ / "out"); }
  std::string errors() const { return read_file(capture_ / "err"); }

 private:
  ScratchFolder capture_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Opens the FIFO for writing; -1 when the program has not opened it by the deadline.
int open_writer(const std::string& fifo, const Deadline& deadline) {
  int handle = -1;
  do {
    handle = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  } while (handle < 0 && errno == EINTR && !deadline.passed());
  return handle;
}

bool write_all(int handle, const std::string& bytes) {
  return write(handle, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

constexpr unsigned kDeadlineSeconds = 20;
const std::string kLine = "the cat\r\n";
const std::string kPackedLine =
    "\xFC\xA6"
    "at\r\n";

// Sends the bytes through q.q to pack, waits until pack has taken them all and waits for
// more, then interrupts it, with the FIFO still open; what w.w holds afterwards.
std::string interrupted_after(const std::string& sent) {
  const Deadline deadline(kDeadlineSeconds);
  ScratchFolder folder;
  if (mkfifo((folder / "q.q").c_str(), 0600) != 0) return "<no fifo>";
  BackgroundRun run(kPack.path, folder.path(), 0);
  if (!run.started()) return "<not started>";
  const int fifo = open_writer(folder / "q.q", deadline);
  if (fifo < 0) {
    ADD_FAILURE() << "pack did not open q.q";
    return "<not run>";
  }
  EXPECT_TRUE(write_all(fifo, sent));
  EXPECT_TRUE(run.wait_until_reading(fifo, deadline)) << "pack did not take its input";
  run.send(SIGINT);
  EXPECT_EQ(run.wait(deadline), 255);
  close(fifo);
  EXPECT_EQ(run.output(), "");
  EXPECT_EQ(run.errors(), "");
  return read_file(folder / "w.w");
}

TEST(FaultsFifoTest, InterruptEndsTheRunAtOnce) {
  // pack created w.w before its first read, and the line waits in its buffer, to be lost.
  EXPECT_EQ(hex(interrupted_after(kLine)), "");
}

// With w.w a regular file, pack writes in bulk; waiting on the FIFO, it has handed over the
// whole blocks that 128-byte requests would have left in the file when the interrupt ends it.
TEST(FaultsFifoTest, InterruptKeepsTheBlocksWrittenBefore) {
  const std::string& good = sample().packed;
  const std::string written = interrupted_after(sample().text);
  // All lines but perhaps the last were packed; the blocks they filled were written.
  const std::size_t last_line = good.size() - good.rfind("\r\n", good.size() - 3) - 2;
  EXPECT_GE(written.size(), (good.size() - last_line) / kBlock * kBlock);
  EXPECT_EQ(written.size() % kBlock, 0u);
  expect_bytes(written, good.substr(0, written.size()));
}

TEST(FaultsFifoTest, SignalsThatLetTheRunGoOn) {
  struct Case {
    const char* title;
    int ignored_signal;
    int sent_signal;
    bool full_disk;  // w.w leads to /dev/full, so the close fails
    int status;
    const char* errors;
  };
  const Case cases[] = {
      {"break noted", 0, SIGQUIT, false, 255, "^C\r\n"},
      {"interrupt left ignored", SIGINT, SIGINT, false, 0, ""},
      {"break left ignored", SIGQUIT, SIGQUIT, false, 0, ""},
      {"break noted, then a failure", 0, SIGQUIT, true, 255, "^C\r\n"},  // and no report
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const Deadline deadline(kDeadlineSeconds);
    ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder / "q.q").c_str(), 0600), 0);
    if (c.full_disk) {
      ASSERT_EQ(symlink("/dev/full", (folder / "w.w").c_str()), 0);
    }
    BackgroundRun run(kPack.path, folder.path(), c.ignored_signal);
    ASSERT_TRUE(run.started());
    const int fifo = open_writer(folder / "q.q", deadline);
    ASSERT_GE(fifo, 0) << "pack did not open q.q";
    run.send(c.sent_signal);
    EXPECT_TRUE(write_all(fifo, kLine));
    close(fifo);
    EXPECT_EQ(run.wait(deadline), c.status);
    EXPECT_EQ(run.output(), "");
    EXPECT_EQ(run.errors(), c.errors);
    if (!c.full_disk) {
      EXPECT_EQ(hex(read_file(folder / "w.w")), hex(kPackedLine));
    }
  }
}

// packtext, stopped while it waits on its input, removes the new file it was writing: the
// folder holds only what it held.
TEST(FaultsFifoTest, StoppedPacktextLeavesNothingBehind) {
  const std::pair<int, int> cases[] = {{SIGINT, 128 + SIGINT},
                                       {SIGTERM, 128 + SIGTERM},
                                       {SIGHUP, 128 + SIGHUP},
                                       {SIGALRM, 128 + SIGALRM}};
  for (const auto& [signal, status] : cases) {
    SCOPED_TRACE(signal);
    const Deadline deadline(kDeadlineSeconds);
    ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder / "q").c_str(), 0600), 0);
    // -f: a FIFO is no regular file.
    BackgroundRun run(kPacktext, folder.path(), 0, {"--lf", "-f", "q"});
    ASSERT_TRUE(run.started());
    const int fifo = open_writer(folder / "q", deadline);
    ASSERT_GE(fifo, 0) << "packtext did not open q";
    EXPECT_TRUE(write_all(fifo, "the cat\n"));
    EXPECT_TRUE(run.wait_until_reading(fifo, deadline)) << "packtext did not take its input";
    EXPECT_EQ(names_in(folder.path()).size(), 2u) << "no new file while it runs";
    run.send(signal);
    EXPECT_EQ(run.wait(deadline), status);
    close(fifo);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"q"});
  }
}

// A write that fails, here past the file size limit, leaves no output and no new file.
TEST(FaultsTest, PacktextWriteFailureLeavesNothingBehind) {
  ScratchFolder folder;
  write_file(folder / "a.txt", testing_support::repeat("the cat of the program\n", 10000));
  RunOptions options = with_limit(RLIMIT_FSIZE, 4096);
  options.arguments = {"--lf", "a.txt"};
  const RunResult result = run_in_folder(kPacktext, folder.path(), options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "packtext: a.txt.w: cannot write: File too large\n");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"a.txt"});
}

// A terminal: packed data is neither written to one nor read from one unless -f; and the
// progress line shows there once the work has taken a second, and is wiped at the end.
TEST(FaultsFifoTest, PacktextAndTerminals) {
  struct Case {
    const char* title;
    std::vector<std::string> arguments;
    bool terminal_output;  // else the terminal is standard input
    int status;
    const char* errors;
  };
  const Case cases[] = {
      {"packed data to a terminal",
       {"--lf"},
       true,
       1,
       "packtext: will not write packed data to a terminal; -f writes it, or send it to a file: "
       "packtext < FILE > FILE.w\n"},
      {"-f writes it", {"--lf", "-f"}, true, 0, ""},
      {"packed data from a terminal",
       {"-d"},
       false,
       1,
       "packtext: will not read packed data from a terminal; -f reads it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const Deadline deadline(kDeadlineSeconds);
    ScratchFolder folder;
    write_file(folder / "in", "the cat\n");
    int terminal = -1;
    int controller = -1;
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    const int input = c.terminal_output ? open((folder / "in").c_str(), O_RDONLY) : terminal;
    BackgroundRun run(kPacktext, folder.path(), 0, c.arguments,
                      {input, c.terminal_output ? terminal : -1, -1});
    close(terminal);
    EXPECT_EQ(run.wait(deadline), c.status);
    EXPECT_EQ(run.errors(), c.errors);
    close(controller);
    if (c.terminal_output) close(input);
  }

  const Deadline deadline(kDeadlineSeconds);
  ScratchFolder folder;
  ASSERT_EQ(mkfifo((folder / "q").c_str(), 0600), 0);
  int terminal = -1;
  int controller = -1;
  ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  BackgroundRun run(kPacktext, folder.path(), 0, {"--lf", "-f", "q"}, {-1, -1, terminal});
  close(terminal);
  const int fifo = open_writer(folder / "q", deadline);
  ASSERT_GE(fifo, 0);
  EXPECT_TRUE(write_all(fifo, "the cat\n"));
  usleep(1600 * 1000);
  close(fifo);
  EXPECT_EQ(run.wait(deadline), 0);
  std::string shown;
  char bytes[4096];
  for (ssize_t n = 0; (n = read(controller, bytes, sizeof bytes)) > 0;) shown.append(bytes, n);
  close(controller);
  EXPECT_EQ(shown.rfind("\rpacktext: 8 B", 0), 0u) << hex(shown);
  // Wiped: the last thing on the terminal is a return to the start of a blank line.
  EXPECT_EQ(shown.back(), '\r') << hex(shown);
}

}  // namespace
}  // namespace packtext
