// packtext: packs and unpacks files by name, standard input and output, and whole trees, with
// the conventions of gzip, zstd and lz4.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "programs/host_tree.h"
#include "programs/packtext/command_options.h"
#include "programs/packtext/file_job.h"
#include "programs/packtext/file_list.h"
#include "programs/packtext/new_files.h"
#include "programs/packtext/progress_line.h"

namespace packtext::programs {

namespace {

// What the reports of the jobs add up to, written as each comes in.
struct Tally {
  int status = 0;
  int write_error = 0;  // the first failed write of a listing to standard output
  int listed = 0;
  std::int64_t packed_bytes = 0;
  std::int64_t text_bytes = 0;
  std::int64_t lines = 0;
};

void write_report(const Report& report, Tally& tally) {
  say_lines(report.errors);
  if (report.listed) {
    // The heading comes with the first file listed, so that a run that lists none prints
    // only its errors.
    const int error =
        tree_write_text(1, tally.listed == 0 ? listing_heading() + report.listing : report.listing);
    if (tally.write_error == 0) tally.write_error = error;
    ++tally.listed;
    tally.packed_bytes += report.packed_bytes;
    tally.text_bytes += report.text_bytes;
    tally.lines += report.lines;
  }
  tally.status = joined_status(tally.status, report.status);
  progress_file_done();
}

// A name as the folders it goes through spell it, without "." steps or doubled marks, so that
// "./a" and "a" are one name.
std::string plain_name(const std::string& name) {
  std::string plain;
  std::size_t at = 0;
  while (at < name.size()) {
    std::size_t end = name.find_first_of(kTreeFolderMarks, at);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + at, end - at);
    if (part != "." && !(part.empty() && !plain.empty())) {
      plain.append(part);
      if (end < name.size()) plain += '/';
    }
    at = end + 1;
  }
  return plain;
}

// Whether a job writes what another reads, or two read one file: then only one job after
// another gives what the command line says (packtext --rm -f a a.w packs a, then the new a.w).
bool jobs_touch(const CommandOptions& options, const std::vector<Job>& jobs) {
  if (options.to_stdout || options.action == Action::test || options.action == Action::list) {
    return false;
  }
  std::vector<std::string> names;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> files;
  for (const Job& job : jobs) {
    const std::string& name = job.name;
    names.push_back(plain_name(name));
    if (options.action == Action::pack) {
      names.push_back(plain_name(name + options.suffix));
    } else if (has_suffix(name, options.suffix)) {
      names.push_back(plain_name(name.substr(0, name.size() - options.suffix.size())));
    }
    TreeEntry entry;
    if (tree_entry(name.c_str(), true, entry) == 0 && entry.kind != TreeKind::missing) {
      files.emplace_back(entry.volume, entry.index);
    }
  }
  std::sort(names.begin(), names.end());
  std::sort(files.begin(), files.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end() ||
         std::adjacent_find(files.begin(), files.end()) != files.end();
}

int thread_count(const CommandOptions& options) {
  const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  return std::clamp(options.threads == 0 ? cores : options.threads, 1, kMostNewFiles);
}

// One job after another, each with every workspace: a large file is converted in slices on
// all of them.
void run_in_turn(const CommandOptions& options, const std::vector<Job>& jobs,
                 std::span<Workspace> workspaces, Tally& tally) {
  for (const Job& job : jobs) {
    progress_file(job.name);
    write_report(run_job(options, job, workspaces, progress_bytes()), tally);
  }
}

// Several jobs at once, each with a workspace of its own; their reports are written in the
// jobs' order.
void run_apart(const CommandOptions& options, const std::vector<Job>& jobs,
               std::span<Workspace> workspaces, Tally& tally) {
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<Report> reports(jobs.size());
  std::vector<char> done(jobs.size(), 0);
  std::atomic<std::size_t> next{0};
  const auto work = [&](Workspace& space) {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      Report report = run_job(options, jobs[i], std::span(&space, 1), progress_bytes());
      {
        std::scoped_lock lock(mutex);
        reports[i] = std::move(report);
        done[i] = 1;
      }
      finished.notify_all();
    }
  };
  std::vector<std::thread> threads;
  const std::size_t wanted = std::min(workspaces.size(), jobs.size());
  for (std::size_t i = 0; i < wanted; ++i) {
    try {
      threads.emplace_back(work, std::ref(workspaces[i]));
    } catch (const std::system_error&) {
      break;
    }
  }
  if (threads.empty()) {
    run_in_turn(options, jobs, workspaces.first(1), tally);
    return;
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Report report;
    {
      std::unique_lock lock(mutex);
      finished.wait(lock, [&] { return done[i] != 0; });
      report = std::move(reports[i]);
    }
    progress_file(i + 1 < jobs.size() ? jobs[i + 1].name : std::string());
    write_report(report, tally);
  }
  for (std::thread& thread : threads) thread.join();
}

int run(int argc, const char* const* argv) {
  tree_fill_standard_streams();
  CommandOptions options;
  std::string words;
  switch (read_command_line(argv[0], argc, argv, options, words)) {
    case CommandLine::help:
      return tree_write_text(1, command_help()) == 0 ? 0 : kStatusError;
    case CommandLine::version:
      return tree_write_text(1, command_version()) == 0 ? 0 : kStatusError;
    case CommandLine::wrong:
      say_lines("packtext: " + words + "\npacktext: packtext --help lists the options\n");
      return kStatusError;
    case CommandLine::run:
      break;
  }
  remove_new_files_at_interrupt();
  Report listing;
  const std::vector<Job> jobs = list_jobs(options, listing);
  Tally tally;
  say_lines(listing.errors);
  tally.status = listing.status;
  if (!options.output.empty() && jobs.size() > 1) {
    say_lines("packtext: -o names the output of a single input, and -r found " +
              std::to_string(jobs.size()) + " files\n");
    return kStatusError;
  }

  const bool to_standard_output =
      options.output.empty() &&
      (options.to_stdout ||
       std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.name == "-"; }));
  if (options.action == Action::pack && to_standard_output && !options.force &&
      tree_is_terminal(tree_standard(1))) {
    say_lines(
        "packtext: will not write packed data to a terminal; -f writes it, or send it to a "
        "file: packtext < FILE > FILE.w\n");
    return kStatusError;
  }

  // The sizes of the files, for the progress line alone.
  const bool progress = options.verbosity > 0 && tree_errors_to_terminal();
  std::int64_t total_bytes = 0;
  for (const Job& job : jobs) {
    TreeEntry entry;
    if (progress && job.name != "-" && tree_entry(job.name.c_str(), true, entry) == 0) {
      total_bytes += static_cast<std::int64_t>(entry.size);
    }
  }
  start_progress(progress, total_bytes, static_cast<int>(jobs.size()));
  std::vector<Workspace> workspaces(static_cast<std::size_t>(thread_count(options)));
  // Files apart where each has an output of its own, or none: into one standard output they
  // go one after another, as do files of which one is another's output.
  if (jobs.size() > 1 && workspaces.size() > 1 && !to_standard_output &&
      !jobs_touch(options, jobs)) {
    run_apart(options, jobs, workspaces, tally);
  } else {
    run_in_turn(options, jobs, workspaces, tally);
  }
  stop_progress();
  if (tally.listed > 1) {
    const int error = tree_write_text(
        1, listing_totals(tally.packed_bytes, tally.text_bytes, tally.lines, tally.listed));
    if (tally.write_error == 0) tally.write_error = error;
  }
  if (tally.write_error != 0) {
    say_lines("packtext: standard output: cannot write: " + tree_error_words(tally.write_error) +
              "\n");
    return kStatusError;
  }
  return tally.status;
}

}  // namespace

}  // namespace packtext::programs

int main(int argc, char** argv) {
  return packtext::programs::run(argc, argv);
}
