/*
 * Turns the command line's names into jobs. A name given directly becomes a job without a look at
 * its suffix, while a folder under -r is walked depth first, its entries sorted, filtered by
 * suffix and kind, and appended to one vector shared by the whole walk. A folder that cannot be
 * read puts an error in the report, and the walk goes on with the rest.
 */
#include "programs/packtext/file_list.h"

#include <algorithm>
#include <string>

#include "programs/host_tree.h"

namespace packtext::programs {

namespace {

// Whether a file found in a folder is one the action takes: packing, those not packed yet;
// the others, those packed.
bool taken(const CommandOptions& options, const std::string& name) {
  // With the suffix .w, packing takes a (false != true) and skips a.w (true != true); the other
  // actions take a.w alone.
  return has_suffix(name, options.suffix) != (options.action == Action::pack);
}

void walk(const CommandOptions& options, const std::string& folder, std::vector<Job>& jobs,
          Report& report) {
  std::vector<std::string> names;
  const int error = tree_list(folder.c_str(), names);
  if (error != 0) {
    say_error(report, folder + ": " + tree_error_words(error));
    return;
  }
  std::sort(names.begin(), names.end());
  const bool marked = folder.find_last_of(kTreeFolderMarks) == folder.size() - 1;
  for (const std::string& name : names) {
    std::string path = folder;
    if (!marked) path += '/';
    path += name;
    TreeEntry entry;
    if (tree_entry(path.c_str(), false, entry) != 0) continue;  // gone, or said when read
    // Folders are entered before the suffix test, so a folder's own name never keeps its files
    // out.
    if (entry.kind == TreeKind::folder) {
      walk(options, path, jobs, report);
      continue;
    }
    // Tested before the kind, so that links and devices whose names the action passes over bring
    // no warning.
    if (!taken(options, name)) continue;
    if (entry.kind == TreeKind::link) {
      TreeEntry target;
      if (!options.force) {
        say_warning(report, options.verbosity, path + " is a link; -f reads what it leads to");
      } else if (tree_entry(path.c_str(), true, target) != 0 || target.kind == TreeKind::missing) {
        say_warning(report, options.verbosity, path + " is a link to nothing");
      } else if (target.kind == TreeKind::regular) {
        jobs.push_back({path});
      } else {
        say_warning(report, options.verbosity,
                    path + " leads to what is not a regular file; -r skips it");
      }
    } else if (entry.kind == TreeKind::regular) {
      jobs.push_back({path});
    } else {
      say_warning(report, options.verbosity, path + " is not a regular file; -r skips it");
    }
  }
}

}  // namespace

std::vector<Job> list_jobs(const CommandOptions& options, Report& report) {
  std::vector<Job> jobs;
  if (options.files.empty()) {
    jobs.push_back({"-"});
    return jobs;
  }
  for (const std::string& name : options.files) {
    TreeEntry entry;
    // Links are not followed here, so a link to a folder becomes a plain job and is not walked.
    if (options.recursive && name != "-" && tree_entry(name.c_str(), false, entry) == 0 &&
        entry.kind == TreeKind::folder) {
      walk(options, name, jobs, report);
    } else {
      jobs.push_back({name});
    }
  }
  return jobs;
}

}  // namespace packtext::programs
