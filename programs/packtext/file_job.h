// One input of the command, from its name to its output in place: the output's name, the
// refusals (an output there already, an input that is a link, a folder or the output itself by
// another name), the conversion into a new file beside the output, the check that nothing is
// lost, the input's mode, times and owner given to the output, the rename into place and, with
// --rm, the input's removal. Every failure is said in the report, and the run goes on.

#ifndef PROGRAMS_PACKTEXT_FILE_JOB_H_
#define PROGRAMS_PACKTEXT_FILE_JOB_H_

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "programs/packtext/command_options.h"
#include "programs/packtext/job_report.h"
#include "programs/packtext/slice_convert.h"

namespace packtext::programs {

// "-" for standard input.
struct Job {
  std::string name;
};

// The codec and line ends of the options' action.
ConvertSettings settings_for(const CommandOptions& options);

// Runs the job with the workspaces, counting the bytes it reads in read_count.
Report run_job(const CommandOptions& options, const Job& job, std::span<Workspace> workspaces,
               std::atomic<std::int64_t>& read_count);

// The heading of a listing (-l) and its line of totals, for the reports of several files.
std::string listing_heading();
std::string listing_totals(std::int64_t packed_bytes, std::int64_t text_bytes, std::int64_t lines,
                           int files);

}  // namespace packtext::programs

#endif  // PROGRAMS_PACKTEXT_FILE_JOB_H_
