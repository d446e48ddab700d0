/*
 * Draws the progress line from a thread of its own, which wakes at intervals, reads the shared
 * state and writes over its last line. One mutex guards that state and the writes to standard
 * error, so a message first wipes the line and the next redraw brings it back. The stop flag is
 * never cleared, so the line is started and stopped once in a run.
 */
#include "programs/packtext/progress_line.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "programs/host_tree.h"

namespace packtext::programs {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFirstShown = std::chrono::seconds(1);
constexpr auto kRedrawn = std::chrono::milliseconds(250);
constexpr std::size_t kWidth = 79;

struct Progress {
  std::mutex mutex;
  std::condition_variable stopping;
  bool running = false;
  bool stop = false;
  std::thread thread;
  Clock::time_point started;
  std::int64_t total_bytes = 0;
  int files = 0;
  int files_done = 0;
  std::string file;
  std::size_t drawn = 0;  // the width of the line on the screen, 0 when there is none
};

Progress progress;
// Kept outside the mutex, so that the conversions can count bytes without waiting for a redraw.
std::atomic<std::int64_t> bytes_read{0};

// 1,234 bytes as "1.2 KiB", and so on.
std::string size_words(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  char words[32];
  std::snprintf(words, sizeof words, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return words;
}

// Called with the mutex held, as is draw, since both use the drawn width.
void wipe() {
  if (progress.drawn == 0) return;
  std::string blank(progress.drawn + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  tree_write_text(2, blank);
  progress.drawn = 0;
}

void draw() {
  const double seconds = std::chrono::duration<double>(Clock::now() - progress.started).count();
  const auto done = static_cast<double>(bytes_read.load());
  std::string line = "packtext: " + size_words(done);
  if (progress.total_bytes > 0) {
    line += " of " + size_words(static_cast<double>(progress.total_bytes));
  }
  line += ", " + size_words(seconds > 0 ? done / seconds : 0) + "/s";
  if (progress.files > 1) {
    line += ", " + std::to_string(progress.files_done) + " of " + std::to_string(progress.files) +
            " files";
  }
  if (!progress.file.empty()) {
    std::string file = progress.file;
    // The 2 is for the comma and space before the name. After 50 characters the room is 27, so a
    // name of 40 is shown as three dots and its last 24, which keeps the end of the path.
    const std::size_t room = line.size() + 2 < kWidth ? kWidth - line.size() - 2 : 0;
    if (file.size() > room) file = room > 3 ? "..." + file.substr(file.size() - (room - 3)) : "";
    if (!file.empty()) line += ", " + file;
  }
  const std::size_t width = line.size();
  // A shorter line would leave the old one's tail on the screen: 50 after 60 gets ten spaces. The
  // width kept is 50, as the tail is then blank.
  if (width < progress.drawn) line += std::string(progress.drawn - width, ' ');
  tree_write_text(2, "\r" + line);
  progress.drawn = width;
}

void run() {
  std::unique_lock lock(progress.mutex);
  while (!progress.stop) {
    // The wait gives up the mutex, which lets the jobs and messages in between redraws; an early
    // wake only redraws sooner.
    progress.stopping.wait_for(lock, kRedrawn);
    if (!progress.stop && Clock::now() - progress.started >= kFirstShown) draw();
  }
  wipe();
}

}  // namespace

void start_progress(bool wanted, std::int64_t total_bytes, int files) {
  std::scoped_lock lock(progress.mutex);
  progress.started = Clock::now();
  progress.total_bytes = total_bytes;
  progress.files = files;
  if (!wanted) return;
  try {
    // The new thread blocks on the mutex held here until this function returns, so it starts with
    // the fields set.
    progress.thread = std::thread(run);
    progress.running = true;
  } catch (const std::system_error&) {
    // No thread for it: the work goes on without the line.
  }
}

std::atomic<std::int64_t>& progress_bytes() {
  return bytes_read;
}

void progress_file(const std::string& name) {
  std::scoped_lock lock(progress.mutex);
  progress.file = name;
}

void progress_file_done() {
  std::scoped_lock lock(progress.mutex);
  ++progress.files_done;
}

void stop_progress() {
  {
    std::scoped_lock lock(progress.mutex);
    if (!progress.running) return;
    progress.stop = true;
  }
  progress.stopping.notify_all();
  // Joined after the lock is released: the thread needs the mutex to leave its wait and wipe the
  // line, and would otherwise never end.
  progress.thread.join();
  progress.running = false;
}

void say_lines(const std::string& text) {
  if (text.empty()) return;
  std::scoped_lock lock(progress.mutex);
  wipe();
  tree_write_text(2, text);
}

}  // namespace packtext::programs
