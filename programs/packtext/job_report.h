// What the command says of one input: its lines for standard error, each starting
// "packtext: ", its line of a listing (-l) for standard output, and the exit status it calls
// for. Jobs run on several threads say nothing themselves; their reports are written in the
// order of the inputs.

#ifndef PROGRAMS_PACKTEXT_JOB_REPORT_H_
#define PROGRAMS_PACKTEXT_JOB_REPORT_H_

#include <cstdint>
#include <string>

namespace packtext::programs {

inline constexpr int kStatusError = 1;
inline constexpr int kStatusWarning = 2;

struct Report {
  int status = 0;
  std::string errors;   // for standard error, "\n" after each line
  std::string listing;  // for standard output
  // For the totals of a listing: the packed and text bytes and the lines.
  std::int64_t packed_bytes = 0;
  std::int64_t text_bytes = 0;
  std::int64_t lines = 0;
  bool listed = false;
};

// An error: said always, and the status is 1.
void say_error(Report& report, const std::string& words);
// A warning: said unless quiet, and the status is 2 unless it is 1.
void say_warning(Report& report, int verbosity, const std::string& words);
// Said with -v alone.
void say_detail(Report& report, int verbosity, const std::string& words);

// The status of a run of several reports: 1 after any error, else 2 after any warning.
int joined_status(int status, int more);

}  // namespace packtext::programs

#endif  // PROGRAMS_PACKTEXT_JOB_REPORT_H_
