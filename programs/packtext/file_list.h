// The inputs a command line names: each FILE as it is given, and with -r the files in each
// folder and the folders below it, in the order of their names. A link in a folder is taken
// only with -f, and only to a file: folders are entered by their own names alone, so that no
// walk goes round in a circle. What is skipped is said as a warning.

#ifndef PROGRAMS_PACKTEXT_FILE_LIST_H_
#define PROGRAMS_PACKTEXT_FILE_LIST_H_

#include <vector>

#include "programs/packtext/command_options.h"
#include "programs/packtext/file_job.h"
#include "programs/packtext/job_report.h"

namespace packtext::programs {

// The jobs, in order; folders that could not be read are said in the report.
std::vector<Job> list_jobs(const CommandOptions& options, Report& report);

}  // namespace packtext::programs

#endif  // PROGRAMS_PACKTEXT_FILE_LIST_H_
