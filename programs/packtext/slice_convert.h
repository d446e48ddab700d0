// Converts one input into one output through the stream machine, in slices of the text that
// end at line ends. The codecs convert each line on its own, so slices converted apart, each
// by a stream of its own, and written in their order give the bytes of one stream over the
// whole text, and their notes, renumbered, are its notes. With several workspaces the slices
// are converted on as many threads: a thread reads the next slice (one at a time, as the
// input is one file), converts it, and writes it once every slice before it is written. A text
// of one slice runs on the caller's thread alone.
//
// The memory is the workspaces': each holds a slice, its output and a stream with its codec's
// working storage, about 1.6 MB, made when first used.

#ifndef PROGRAMS_PACKTEXT_SLICE_CONVERT_H_
#define PROGRAMS_PACKTEXT_SLICE_CONVERT_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "lib/text_stream.h"
#include "lineio/line_text.h"
#include "pack/pack_work.h"
#include "programs/host_tree.h"

namespace packtext::programs {

// A slice is read whole before it is converted, so that the text method takes it straight.
inline constexpr int kSliceBytes = 512 * 1024;
// Room for a slice's output; more is written as it comes, in turn.
inline constexpr int kSliceOutBytes = 1024 * 1024;

struct Workspace {
  std::unique_ptr<std::uint8_t[]> in;   // a slice, and the over-read margin
  std::unique_ptr<std::uint8_t[]> out;  // its output, and the margin the text method writes in
  std::unique_ptr<pack::PackWork> pack_work;
  std::unique_ptr<std::uint8_t[]> lf_copy;  // lines with LF line ends, as the packer reads them
  // What the stream holds of a line when out has no space for it.
  std::array<std::uint8_t, lib::least_out_size(lineio::kMaxLineCapacity) + lineio::kSpareBytes>
      held{};
  lib::TextStream stream;
};

struct ConvertSettings {
  const lib::StreamCodec* codec;
  lib::LineEnds line_ends;
  // Whether to find the first line of packed text that holds a code byte which starts no item
  // (neither its double nor a code pair follows it), as no packer writes.
  bool check_items;
};

// What the text came to: its notes as one stream over it would have them.
struct ConvertOutcome {
  int read_error = 0;  // the host's error number, or 0
  int write_error = 0;
  std::int64_t read_bytes = 0;
  std::int64_t written_bytes = 0;
  lineio::LineNotes notes;
  lib::TextEnd end;
  std::int64_t malformed_line = 0;  // with check_items: the first such line, or 0
};

// Reads input to its end (or a Ctrl-Z) and writes what the codec makes of it to output, which
// may be -1 to write nothing; read_count counts the bytes read, for a progress line.
ConvertOutcome convert(const ConvertSettings& settings, TreeFile input, TreeFile output,
                       std::span<Workspace> workspaces, std::atomic<std::int64_t>& read_count);

}  // namespace packtext::programs

#endif  // PROGRAMS_PACKTEXT_SLICE_CONVERT_H_
