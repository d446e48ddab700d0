// The progress line: on a terminal, once the work has taken a second, one line on standard
// error with the bytes read, the speed and the file, redrawn four times a second and wiped at
// the end; never with -q, nor when standard error is no terminal. Every message of the
// command goes through say_lines, which wipes the line first, so that the two never mix.

#ifndef PROGRAMS_PACKTEXT_PROGRESS_LINE_H_
#define PROGRAMS_PACKTEXT_PROGRESS_LINE_H_

#include <atomic>
#include <cstdint>
#include <string>

namespace packtext::programs {

// Starts the line's thread where it is wanted; total_bytes is what the files hold, 0 where
// that is not known, and files their number.
void start_progress(bool wanted, std::int64_t total_bytes, int files);
// The bytes read so far, which the conversions count.
std::atomic<std::int64_t>& progress_bytes();
// The file now worked on, or another one done.
void progress_file(const std::string& name);
void progress_file_done();
// Wipes the line for good.
void stop_progress();

// Writes lines to standard error.
void say_lines(const std::string& text);

}  // namespace packtext::programs

#endif  // PROGRAMS_PACKTEXT_PROGRESS_LINE_H_
