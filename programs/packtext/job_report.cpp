/*
 * Gathers messages as prefixed lines in a report and keeps its exit status in step, so that an
 * error outranks a warning in whichever order they come.
 */
#include "programs/packtext/job_report.h"

namespace packtext::programs {

namespace {

void say(Report& report, const std::string& words) {
  report.errors += "packtext: ";
  report.errors += words;
  report.errors += '\n';
}

}  // namespace

int joined_status(int status, int more) {
  // Tested first because an error is 1 and a warning 2: taking the larger number would let a
  // warning hide an error.
  if (status == kStatusError || more == kStatusError) return kStatusError;
  return status != 0 ? status : more;
}

void say_error(Report& report, const std::string& words) {
  say(report, words);
  report.status = kStatusError;
}

void say_warning(Report& report, int verbosity, const std::string& words) {
  if (verbosity > 0) say(report, words);
  report.status = joined_status(report.status, kStatusWarning);
}

void say_detail(Report& report, int verbosity, const std::string& words) {
  if (verbosity > 1) say(report, words);
}

}  // namespace packtext::programs
