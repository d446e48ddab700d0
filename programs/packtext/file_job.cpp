/*
 * Takes one input through the whole command: it settles where the result goes, checks and opens
 * both ends, converts, and then decides whether the result may stand. Refusals, warnings and
 * listings are gathered in the Report that run_job returns. A result meant for a file is first
 * written to a new one, which gets the output's name only after the conversion has succeeded and
 * its losses were ruled out or accepted. The input is removed last of all, so a failure on the way
 * leaves it in place.
 */
#include "programs/packtext/file_job.h"

#include <cinttypes>
#include <cstdio>

#include "lib/stream_codecs.h"
#include "programs/host_tree.h"
#include "programs/packtext/new_files.h"
#include "programs/packtext/text_notes.h"

namespace packtext::programs {

namespace {

constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";

// Where the options send what an input makes: a file made for it, one that is there and is
// not a regular file (a device, a pipe), standard output, or nowhere.
enum class Target { file, existing, standard_output, nothing };

// Volume and index together identify a file, so links and different spellings of a path are seen
// through. Two missing names never count as the same file.
bool same_file(const TreeEntry& a, const TreeEntry& b) {
  return a.kind != TreeKind::missing && b.kind != TreeKind::missing && a.volume == b.volume &&
         a.index == b.index;
}

// The packed size as a share of the text: 250 bytes from 1000 give "25.0%". An empty text has no
// ratio and gets "-", which also avoids a division by zero.
std::string ratio(std::int64_t packed, std::int64_t text) {
  if (text == 0) return "-";
  char words[32];
  std::snprintf(words, sizeof words, "%.1f%%",
                100.0 * static_cast<double>(packed) / static_cast<double>(text));
  return words;
}

// The column widths must match listing_heading. The name is added outside the buffer, so a long
// path is not cut.
std::string listing_line(std::int64_t packed, std::int64_t text, const std::string& lines,
                         const std::string& notes, const std::string& name) {
  char words[128];
  std::snprintf(words, sizeof words, "%12" PRId64 " %12" PRId64 " %7s %10s  %-9s ", packed, text,
                ratio(packed, text).c_str(), lines.c_str(), notes.c_str());
  return words + name + "\n";
}

// A name's trouble in the host's words: "notes.txt: Permission denied".
std::string trouble(const std::string& name, int error) {
  return name + ": " + tree_error_words(error);
}

// What the input is, once it is known to be one to read; false when the report says why not.
bool look_at_input(const CommandOptions& options, const std::string& name, Target target,
                   TreeEntry& entry, Report& report) {
  // The first look is at the name itself, so that a link can be told from what it leads to; with
  // -f the second look follows it, and entry then describes the file that will be read.
  int error = tree_entry(name.c_str(), false, entry);
  if (error != 0) {
    say_error(report, trouble(name, error));
    return false;
  }
  if (entry.kind == TreeKind::link) {
    if (!options.force) {
      say_warning(report, options.verbosity, name + " is a link; -f reads what it leads to");
      return false;
    }
    error = tree_entry(name.c_str(), true, entry);
    if (error != 0) {
      say_error(report, trouble(name, error));
      return false;
    }
    if (entry.kind == TreeKind::missing) {
      say_error(report, name + " is a link to nothing");
      return false;
    }
  }
  switch (entry.kind) {
    case TreeKind::missing: {
      // The host's own words for it.
      TreeFile file;
      // The look succeeded and found nothing, so there is no error to report yet; trying to open
      // the name gets the host's own. Should the file have appeared meanwhile, the plain words are
      // used.
      error = tree_open_read(name.c_str(), file);
      tree_close(file);
      say_error(report, error != 0 ? trouble(name, error) : name + " is not there");
      return false;
    }
    case TreeKind::folder:
      say_warning(report, options.verbosity, name + " is a folder; -r goes into folders");
      return false;
    case TreeKind::other:
      // Only an output made as a file needs -f here; for standard output, -t and -l a device or
      // pipe is read at once. With -o the target is still file at this point, since name_output
      // runs later.
      if (target == Target::file && !options.force) {
        say_warning(report, options.verbosity, name + " is not a regular file; -c or -f reads it");
        return false;
      }
      return true;
    case TreeKind::regular:
    case TreeKind::link:
      return true;
  }
  return true;
}

// The output's name for the input, and whether it may be written; false when the report says
// why not. target becomes existing for an output that is written into as it is.
bool name_output(const CommandOptions& options, const std::string& name, bool from_stdin,
                 const TreeEntry& input, std::string& output, Target& target, Report& report) {
  // Standard input gets this far only with -o, so the branches below, which build on the input's
  // name, see only names of files.
  if (!options.output.empty()) {
    output = options.output;
  } else if (options.action == Action::pack) {
    // Without -f, "notes.w" is passed over; with it, the output is "notes.w.w".
    if (has_suffix(name, options.suffix) && !options.force) {
      say_warning(report, options.verbosity,
                  name + " already ends in " + options.suffix + "; -f packs it all the same");
      return false;
    }
    output = name + options.suffix;
  } else if (has_suffix(name, options.suffix)) {
    // "notes.txt.w" gives "notes.txt"; has_suffix makes sure that the name left is not empty.
    output = name.substr(0, name.size() - options.suffix.size());
  } else {
    say_error(report, name + " does not end in " + options.suffix +
                          "; -c writes it to standard output, -o names its output");
    return false;
  }
  TreeEntry there;
  int error = tree_entry(output.c_str(), false, there);
  if (error != 0) {
    say_error(report, trouble(output, error));
    return false;
  }
  if (there.kind == TreeKind::missing) return true;
  TreeEntry leads_to;
  error = tree_entry(output.c_str(), true, leads_to);
  // Comes before the test of -f, so that even -f cannot replace the input with its own output.
  // Links were followed, so an output that is a link to the input is caught as well.
  if (!from_stdin && error == 0 && same_file(leads_to, input)) {
    say_error(report, output + " is " + name + " by another name");
    return false;
  }
  if (error == 0 && leads_to.kind == TreeKind::other) {
    // A device or a pipe (-o /dev/null) takes the output as it comes: there is no file to
    // replace, and replacing the name would take the device away.
    target = Target::existing;
    return true;
  }
  // Judged by the name itself and not by what it leads to, and before the test of -f, which does
  // not replace folders.
  if (there.kind == TreeKind::folder) {
    say_error(report, output + " is a folder");
    return false;
  }
  if (!options.force) {
    say_error(report, there.kind == TreeKind::link && there.link_to_nothing
                          ? output + " is a link to nothing; -f replaces it"
                          : output + " already exists; -f overwrites it");
    return false;
  }
  return true;
}

// For a listing the input is the packed side and what came out of the unpacking is the text. The
// note has room for one finding: cut lines, as "cut 3", come before a Ctrl-Z, which is noted only
// when bytes follow it.
void list_text(const ConvertOutcome& outcome, const std::string& name, Report& report) {
  std::string notes = "-";
  if (outcome.notes.cut.count > 0) {
    notes = "cut " + std::to_string(outcome.notes.cut.count);
  } else if (outcome.end.control_z && outcome.end.after_control_z != 0) {
    notes = "ctrl-z";
  }
  report.listing = listing_line(outcome.read_bytes, outcome.written_bytes,
                                std::to_string(outcome.notes.lines), notes, name);
  report.listed = true;
  report.packed_bytes = outcome.read_bytes;
  report.text_bytes = outcome.written_bytes;
  report.lines = outcome.notes.lines;
}

// Reports a malformed line and a loss separately, so one file can get both.
void test_text(const CommandOptions& options, const ConvertSettings& settings,
               const ConvertOutcome& outcome, const std::string& name, Report& report) {
  if (outcome.malformed_line > 0) {
    say_error(report, name + ": line " + std::to_string(outcome.malformed_line) +
                          " holds a code byte that starts no item: it is not packed text, or "
                          "it was cut");
  }
  if (!comes_back_whole(settings, outcome)) {
    say_notes(report, options.verbosity, settings, outcome, name, true);
  }
  // OK depends on the status that the reports above have left, so this has to stay last.
  if (report.status == 0) say_detail(report, options.verbosity, name + ": OK");
}

}  // namespace

// Listing unpacks as testing does, since the size and lines of the text are known only from
// unpacking it; the last setting is true for testing alone.
ConvertSettings settings_for(const CommandOptions& options) {
  return {options.action == Action::pack ? &lib::kPackCodec : &lib::kUnpackCodec, options.line_ends,
          options.action == Action::test};
}

// Each early return must first close or drop what is open by then: the input unless it is standard
// input, and the new file once it is made.
Report run_job(const CommandOptions& options, const Job& job, std::span<Workspace> workspaces,
               std::atomic<std::int64_t>& read_count) {
  Report report;
  const ConvertSettings settings = settings_for(options);
  const bool packs = options.action == Action::pack;
  const bool from_stdin = job.name == "-";
  const std::string name = from_stdin ? kStandardInput : job.name;
  Target target = Target::file;
  // -t and -l come first, so they write no text even together with -c.
  if (options.action == Action::test || options.action == Action::list) {
    target = Target::nothing;
  } else if (options.to_stdout || (from_stdin && options.output.empty())) {
    target = Target::standard_output;
  }

  TreeEntry input_entry;
  TreeFile input;
  if (from_stdin) {
    input = tree_standard(0);
    // Packed data is not something to type, so waiting for it at a terminal is most likely a slip.
    // Text to pack may be typed.
    if (!packs && !options.force && tree_is_terminal(input)) {
      say_error(report, "will not read packed data from a terminal; -f reads it");
      return report;
    }
  } else if (!look_at_input(options, name, target, input_entry, report)) {
    return report;
  }
  std::string output;
  if (target == Target::file &&
      !name_output(options, name, from_stdin, input_entry, output, target, report)) {
    return report;
  }
  if (!from_stdin) {
    const int error = tree_open_read(name.c_str(), input);
    if (error != 0) {
      say_error(report, trouble(name, error));
      return report;
    }
  }
  NewFile made;
  TreeFile output_file;
  if (target == Target::file) {
    // Made only after the input has opened, so an input that cannot be read leaves no new file
    // behind.
    const int error = make_new_file(output, made);
    if (error != 0) {
      if (!from_stdin) tree_close(input);
      say_error(report, "cannot make a new file beside " + output + ": " + tree_error_words(error));
      return report;
    }
    output_file = made.file;
  } else if (target == Target::existing) {
    const int error = tree_open_write(output.c_str(), output_file);
    if (error != 0) {
      if (!from_stdin) tree_close(input);
      say_error(report, trouble(output, error));
      return report;
    }
  } else if (target == Target::standard_output) {
    output_file = tree_standard(1);
    // Appended to itself, the input would grow as it is read.
    TreeEntry out;
    // Compares the open standard output with the input, as a redirection has no name to look up.
    // If the host cannot describe it, the check is passed over.
    if (!from_stdin && tree_file_entry(output_file, out) == 0 && same_file(out, input_entry)) {
      tree_close(input);
      say_error(report, "standard output is " + name + "; refusing to write it into itself");
      return report;
    }
  }

  ConvertOutcome outcome = convert(settings, input, output_file, workspaces, read_count);
  // Closed before the output is placed and before --rm: Windows can refuse to remove a file that
  // is still open.
  if (!from_stdin) tree_close(input);
  if (target == Target::existing) {
    const int closed = tree_close(output_file);
    // Some write errors show only at the close. An earlier one is kept, as it is nearer to the
    // cause.
    if (outcome.write_error == 0) outcome.write_error = closed;
  }
  if (outcome.read_error != 0 || outcome.write_error != 0) {
    if (target == Target::file) drop_new_file(made);
    // When both sides failed, only the read error is told.
    if (outcome.read_error != 0) {
      say_error(report, name + ": cannot read: " + tree_error_words(outcome.read_error));
    } else {
      say_error(report,
                (target == Target::standard_output ? std::string(kStandardOutput) : output) +
                    ": cannot write: " + tree_error_words(outcome.write_error));
    }
    return report;
  }
  if (options.action == Action::test) {
    test_text(options, settings, outcome, name, report);
    return report;
  }
  if (options.action == Action::list) {
    list_text(outcome, name, report);
    return report;
  }

  const bool whole = comes_back_whole(settings, outcome);
  const char* done = packs ? "packed" : "unpacked";
  const char* verb = packs ? "packs" : "unpacks";
  if (!whole && !options.allow_loss) {
    say_notes(report, options.verbosity, settings, outcome, name, true);
    if (target == Target::file) {
      // The new file does not have the output's name yet, so a file that already had that name is
      // not replaced.
      drop_new_file(made);
      say_error(report, name + " is not " + done + ", as it would not come back byte for byte; " +
                            "--allow-loss " + verb + " it all the same");
    } else {
      // What went to standard output or a device cannot be taken back, so here the loss can only
      // be reported as an error.
      say_error(report, name + " will not come back byte for byte; --allow-loss accepts that");
    }
    return report;
  }
  say_notes(report, options.verbosity, settings, outcome, name, false);

  if (target == Target::existing && options.remove_input && !from_stdin) {
    say_warning(report, options.verbosity,
                name + " is kept: its output " + output +
                    " is not a file (--rm removes an "
                    "input once its output file is whole)");
  }
  if (target == Target::file) {
    // Done on the open new file, before it gets its name. Standard input has no entry to copy
    // from, so a default mode is used. A failure only warns, and the output is still placed.
    const int kept = from_stdin ? tree_take_default_mode(made.file)
                                : tree_take_attributes(made.file, input_entry);
    if (kept != 0) {
      say_warning(
          report, options.verbosity,
          output + " could not take the mode and time of " + name + ": " + tree_error_words(kept));
    }
    const int error = place_new_file(made, output, options.force);
    // name_output found the name free or had -f, but a file may have appeared during the
    // conversion. Without -f that comes back as an error here and gets the same words.
    if (error != 0) {
      say_error(report, tree_is_exists_error(error) ? output + " already exists; -f overwrites it"
                                                    : trouble(output, error));
      return report;
    }
    if (options.remove_input && !from_stdin) {
      // Reached only after the output was placed under its name. If the removal fails, the output
      // stays and the input is reported.
      const int removed = tree_remove(name.c_str());
      if (removed != 0) say_error(report, "cannot remove " + trouble(name, removed));
    }
  }
  // Which side is the text depends on the direction. Packing 1000 bytes into 400 and unpacking
  // them again both say 1000 bytes of text, 400 packed (40.0%).
  const std::int64_t text = packs ? outcome.read_bytes : outcome.written_bytes;
  const std::int64_t packed = packs ? outcome.written_bytes : outcome.read_bytes;
  say_detail(report, options.verbosity,
             name + ": " + std::to_string(text) + " bytes of text, " + std::to_string(packed) +
                 " packed (" + ratio(packed, text) + "), " + std::to_string(outcome.notes.lines) +
                 (outcome.notes.lines == 1 ? " line" : " lines") +
                 (target == Target::file || target == Target::existing ? ", into " + output
                                                                       : std::string()));
  return report;
}

// Spaced by hand to the widths in listing_line; a change to one needs the other.
std::string listing_heading() {
  return "      packed         text   ratio      lines  notes     name\n";
}

// The ratio is worked out from the sums and is no mean of the files' ratios: 100 of 200 and 100 of
// 800 bytes give 200 of 1000, or 20.0%.
std::string listing_totals(std::int64_t packed_bytes, std::int64_t text_bytes, std::int64_t lines,
                           int files) {
  std::string name = "(";
  name += std::to_string(files);
  name += " files)";
  return listing_line(packed_bytes, text_bytes, std::to_string(lines), "", name);
}

}  // namespace packtext::programs
