#include "programs/packtext/slice_convert.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "dictionary/phrase_dictionary.h"

namespace packtext::programs {

namespace {

using lineio::kControlZ;

// A slice claimed: its bytes in the workspace's buffer, and whether a Ctrl-Z ends the text in it.
struct Slice {
  std::int64_t index = 0;
  int size = 0;
  bool control_z = false;
};

// A slice converted, waiting for its turn to be written; its thread waits on written, so that
// each write wakes only the thread whose slice it wrote.
struct Converted {
  bool ready = false;
  Slice slice;
  Workspace* space = nullptr;
  std::size_t out_size = 0;
  std::int64_t malformed_line = 0;
  std::condition_variable written;
};

struct Run {
  Run(const ConvertSettings& settings_, TreeFile input_, TreeFile output_,
      std::atomic<std::int64_t>& read_count_, std::size_t threads)
      : settings(settings_),
        input(input_),
        output(output_),
        read_count(read_count_),
        lf_ends_lines(settings_.codec->packs && settings_.line_ends == lib::LineEnds::lf),
        converted(threads) {}

  const ConvertSettings& settings;
  TreeFile input;
  TreeFile output;
  std::atomic<std::int64_t>& read_count;
  bool lf_ends_lines;

  // The reading, one slice at a time: what the last slice left of the line after its last line
  // end, in its owner's buffer, starts the next.
  std::mutex read_mutex;
  bool input_done = false;
  std::int64_t next_slice = 0;
  const std::uint8_t* carry = nullptr;
  int carry_size = 0;
  std::atomic<bool> failed{false};

  // The writing, in the slices' order: turn is the slice whose output goes next, and every
  // slice before it is written. One thread writes at a time, every converted slice that is
  // next, one after another, while their owners wait: a thread that stopped at each slice to
  // wake the next slice's owner would leave the output idle while it woke.
  std::mutex write_mutex;
  std::condition_variable writer_done;  // for a slice whose output outgrew its room
  std::int64_t turn = 0;
  bool writing = false;
  std::vector<Converted> converted;  // a place for each slice in flight, slice % size
  ConvertOutcome outcome;
};

// Where the last line that surely ends within the n bytes ends: 0 when none does (a CR last
// may yet have its LF).
int last_line_end(const std::uint8_t* bytes, int n, bool lf_ends_lines) {
  for (int at = n - 1; at >= 0; --at) {
    if (bytes[at] == lineio::kLineFeed) {
      if (lf_ends_lines || (at > 0 && bytes[at - 1] == lineio::kCarriageReturn)) return at + 1;
    } else if (bytes[at] == lineio::kCarriageReturn && at + 1 < n) {
      return at + 1;  // the byte after it is no LF, or the scan would have stopped there
    }
  }
  return 0;
}

// The first line of packed bytes that holds a code byte starting no item, counting from 1;
// 0 when there is none before the text's end or its Ctrl-Z.
std::int64_t first_malformed_line(const std::uint8_t* bytes, int n) {
  std::int64_t line = 1;
  for (int at = 0; at < n; ++at) {
    const std::uint8_t b = bytes[at];
    if (b == kControlZ) return 0;
    if (b == lineio::kCarriageReturn) {
      ++line;
    } else if (dictionary::is_code_byte(b)) {
      if (at + 1 == n || (bytes[at + 1] != b && !dictionary::is_index_byte(bytes[at + 1]))) {
        return line;
      }
      ++at;
    }
  }
  return 0;
}

// Made by its own thread, before it reads.
void make_memory(Workspace& space) {
  if (space.in != nullptr) return;
  space.in = std::make_unique<std::uint8_t[]>(kSliceBytes + lineio::kSpareBytes);
  space.out = std::make_unique<std::uint8_t[]>(kSliceOutBytes + lineio::kSpareBytes);
  space.pack_work = std::make_unique<pack::PackWork>();
  space.lf_copy = std::make_unique<std::uint8_t[]>(lib::kLfCopyBytes + lineio::kSpareBytes);
}

void ready(Workspace& space, const ConvertSettings& settings) {
  if (space.stream.codec != settings.codec) {
    lib::start_stream(space.stream, *settings.codec,
                      {nullptr, 0, space.held.data(), lib::least_out_size(lineio::kMaxLineCapacity),
                       space.pack_work.get(), space.lf_copy.get(), lib::kLfCopyBytes});
  } else {
    lib::reset_stream(space.stream);
  }
  lib::set_line_ends(space.stream, settings.line_ends);
}

void fail_reading(Run& run, int error) {
  std::scoped_lock lock(run.write_mutex);
  if (run.outcome.read_error == 0) run.outcome.read_error = error;
  run.failed = true;
}

// Reads the next slice into the workspace, under the read lock. A line longer than a slice
// goes into the stream as it is read, which keeps what its capacity holds of it.
bool claim(Run& run, Workspace& space, Slice& slice) {
  std::scoped_lock lock(run.read_mutex);
  if (run.input_done || run.failed) return false;
  slice.index = run.next_slice++;
  ready(space, run.settings);
  int have = 0;
  if (run.carry_size > 0) {
    std::memmove(space.in.get(), run.carry, static_cast<std::size_t>(run.carry_size));
    have = run.carry_size;
    run.carry_size = 0;
  }
  for (;;) {
    while (have < kSliceBytes) {
      std::size_t got = 0;
      const int error = tree_read(run.input, space.in.get() + have,
                                  static_cast<std::size_t>(kSliceBytes - have), got);
      if (error != 0) {
        fail_reading(run, error);
        run.input_done = true;
        return false;
      }
      if (got == 0) {
        run.input_done = true;
        slice.size = have;
        return true;
      }
      run.read_count += static_cast<std::int64_t>(got);
      run.outcome.read_bytes += static_cast<std::int64_t>(got);
      const bool control_z = std::memchr(space.in.get() + have, kControlZ, got) != nullptr;
      have += static_cast<int>(got);
      if (control_z) {
        // The text ends in this slice: nothing after it is converted.
        run.input_done = true;
        slice.size = have;
        slice.control_z = true;
        return true;
      }
    }
    const int end = last_line_end(space.in.get(), have, run.lf_ends_lines);
    if (end > 0) {
      run.carry = space.in.get() + end;
      run.carry_size = have - end;
      slice.size = end;
      return true;
    }
    lib::StreamIn in{space.in.get(), static_cast<std::size_t>(have), 0};
    lib::StreamOut out{space.out.get(), 0, 0};
    lib::run_stream(space.stream, out, in, lib::StreamMode::gather, true);
    have = 0;
  }
}

// In turn: the bytes go to the output, if there is one, unless a write has failed; they are
// counted either way.
void write_out(Run& run, const std::uint8_t* bytes, std::size_t size) {
  if (size == 0 || run.outcome.write_error != 0) return;
  if (run.output.handle >= 0) {
    const int error = tree_write_all(run.output, bytes, size);
    if (error != 0) {
      run.outcome.write_error = error;
      run.failed = true;
      return;
    }
  }
  run.outcome.written_bytes += static_cast<std::int64_t>(size);
}

// In turn: the slice's notes join the text's, its lines numbered after those before it.
void join_notes(Run& run, const Slice& slice, const lib::TextStream& stream,
                std::int64_t malformed_line) {
  ConvertOutcome& outcome = run.outcome;
  const std::int64_t lines_before = outcome.notes.lines;
  if (slice.index == 0) outcome.end.utf16_mark = stream.end.utf16_mark;
  if (stream.end.control_z) {
    outcome.end.control_z = true;
    outcome.end.control_z_line = lines_before + stream.end.control_z_line;
    outcome.end.after_control_z = stream.end.after_control_z;
  }
  // Only the last slice can end without a line end.
  outcome.end.last_line_unended = stream.end.last_line_unended;
  outcome.end.last_line_has_lf = stream.end.last_line_has_lf;
  if (outcome.malformed_line == 0 && malformed_line > 0) {
    outcome.malformed_line = lines_before + malformed_line;
  }
  lineio::add_notes(outcome.notes, stream.notes);
}

// The bytes after the Ctrl-Z that the slice did not hold, read to the end; -1 after a failed read.
std::int64_t count_rest(Run& run, Workspace& space) {
  std::int64_t rest = 0;
  for (;;) {
    std::size_t got = 0;
    if (tree_read(run.input, space.in.get(), kSliceBytes, got) != 0) return -1;
    if (got == 0) return rest;
    run.read_count += static_cast<std::int64_t>(got);
    run.outcome.read_bytes += static_cast<std::int64_t>(got);
    rest += static_cast<std::int64_t>(got);
  }
}

Converted& place_of(Run& run, std::int64_t index) {
  return run.converted[static_cast<std::size_t>(index) % run.converted.size()];
}

// Writes, in turn, every converted slice that is next, while the lock is held but for the writes.
void write_ready(Run& run, std::unique_lock<std::mutex>& lock) {
  for (;;) {
    Converted& next = place_of(run, run.turn);
    if (!next.ready) return;
    next.ready = false;
    lock.unlock();
    write_out(run, next.space->out.get(), next.out_size);
    lock.lock();
    join_notes(run, next.slice, next.space->stream, next.malformed_line);
    ++run.turn;
    next.written.notify_one();
  }
}

// Waits until it is the slice's turn and no thread writes, then writes for it: what its
// output holds when it is more than the slice's room. The slice keeps the writing until it is
// done.
void write_part(Run& run, const Slice& slice, Workspace& space, std::size_t size, bool& writing) {
  if (!writing) {
    std::unique_lock lock(run.write_mutex);
    run.writer_done.wait(lock, [&] { return run.turn == slice.index && !run.writing; });
    run.writing = true;
    writing = true;
  }
  write_out(run, space.out.get(), size);
}

// The slice is converted: it is written, by this thread or by the one writing already, and
// this thread goes on once it is, as the workspace is then free.
void finish_slice(Run& run, const Slice& slice, Workspace& space, std::size_t out_size,
                  std::int64_t malformed_line, bool writing) {
  std::unique_lock lock(run.write_mutex);
  Converted& place = place_of(run, slice.index);
  if (writing) {
    lock.unlock();
    write_out(run, space.out.get(), out_size);
    lock.lock();
    join_notes(run, slice, space.stream, malformed_line);
    ++run.turn;
  } else {
    place.ready = true;
    place.slice = slice;
    place.space = &space;
    place.out_size = out_size;
    place.malformed_line = malformed_line;
    if (run.writing) {
      place.written.wait(lock, [&] { return run.turn > slice.index; });
      return;
    }
    run.writing = true;
  }
  write_ready(run, lock);
  run.writing = false;
  run.writer_done.notify_all();
  // Its turn may be still to come, after a slice not converted yet, whose thread writes it.
  place.written.wait(lock, [&] { return run.turn > slice.index; });
}

void convert_slice(Run& run, Workspace& space, const Slice& slice) {
  const std::int64_t malformed =
      run.settings.check_items ? first_malformed_line(space.in.get(), slice.size) : 0;
  lib::StreamIn in{space.in.get(), static_cast<std::size_t>(slice.size), 0};
  std::size_t out_size = 0;
  bool writing = false;
  for (;;) {
    lib::StreamOut out{space.out.get() + out_size, kSliceOutBytes - out_size, 0};
    const lib::StreamStatus status =
        lib::run_stream(space.stream, out, in, lib::StreamMode::end, true);
    out_size += out.pos;
    if (status != lib::StreamStatus::more_output) break;
    // More output than the slice's room: what there is goes out now, in turn.
    write_part(run, slice, space, out_size, writing);
    out_size = 0;
  }
  if (slice.control_z) lib::count_after_control_z(space.stream, count_rest(run, space));
  finish_slice(run, slice, space, out_size, malformed, writing);
}

void work(Run& run, Workspace& space) {
  make_memory(space);
  Slice slice;
  while (claim(run, space, slice)) convert_slice(run, space, slice);
}

}  // namespace

ConvertOutcome convert(const ConvertSettings& settings, TreeFile input, TreeFile output,
                       std::span<Workspace> workspaces, std::atomic<std::int64_t>& read_count) {
  Run run(settings, input, output, read_count, workspaces.size());
  // The first slice on this thread: only a text longer than it wakes the others.
  Slice slice;
  make_memory(workspaces[0]);
  if (claim(run, workspaces[0], slice)) {
    std::vector<std::thread> threads;
    bool more = false;
    {
      std::scoped_lock lock(run.read_mutex);
      more = !run.input_done;
    }
    for (std::size_t i = 1; more && i < workspaces.size(); ++i) {
      try {
        threads.emplace_back(work, std::ref(run), std::ref(workspaces[i]));
      } catch (const std::system_error&) {
        break;  // no more threads: those there are do the work
      }
    }
    convert_slice(run, workspaces[0], slice);
    work(run, workspaces[0]);
    for (std::thread& thread : threads) thread.join();
  }
  std::scoped_lock lock(run.read_mutex, run.write_mutex);
  return run.outcome;
}

}  // namespace packtext::programs
