// The process and console services on DOS. The break keys and device failures are the
// handlers of dos_interrupts.h, in force from host_start to host_exit. Standard output on a
// device takes one character at a time through function 06h, which never stops for Ctrl-C;
// on a file, where 06h would hide a full disk, and for the byte 0FFh, which 06h takes for a
// request to read, it goes through the handle with function 40h, as standard error does.
//
// DOS has no links and no second name for a file in a folder, so the output is never the
// input and standard output is not asked which file it is.

#include "programs/dos/dos_interrupts.h"
#include "programs/dos/dos_services.h"
#include "programs/host_console.h"
#include "programs/host_file.h"

namespace packtext::programs {

namespace {

constexpr std::uint16_t kStandardOutput = 1;
constexpr std::uint16_t kStandardError = 2;
constexpr std::uint8_t kReadWrite = 2;

}  // namespace

const char* const kHostLineEnd = "\r\n";
const HostWords kHostWords = kDosWords;

int host_start() {
  dos::install_handlers();
  // In order, so that each open takes the lowest free handle: the closed one.
  for (std::uint16_t handle = 0; handle <= 2; ++handle) {
    const dos::Answer information = dos::device_information(handle);
    if (!information.failed || information.ax != 6) continue;
    dos::forget_critical_error();
    const dos::Answer opened = dos::open(kHostWords.null_device, kReadWrite);
    if (opened.failed) return map_host_error(opened.ax, false);
  }
  return 0;
}

bool host_break_noted() {
  return dos::ctrl_break_noted();
}

namespace {

int write_handle(std::uint16_t handle, const char* text, int n) {
  while (n > 0) {
    dos::forget_critical_error();
    const dos::Answer written = dos::write(handle, text, static_cast<std::uint16_t>(n));
    if (written.failed) return map_host_error(written.ax, true);
    if (written.ax == 0) return kErrorDiskFull;
    text += written.ax;
    n -= written.ax;
  }
  return 0;
}

bool is_device(std::uint16_t handle) {
  const dos::Answer information = dos::device_information(handle);
  return !information.failed && (information.ax & dos::kIsDevice) != 0;
}

}  // namespace

int host_write_stream(Stream stream, const char* text, int n) {
  if (stream == Stream::errors || !is_device(kStandardOutput)) {
    return write_handle(stream == Stream::errors ? kStandardError : kStandardOutput, text, n);
  }
  for (int k = 0; k < n; ++k) {
    if (text[k] == '\xFF') {
      if (const int error = write_handle(kStandardOutput, &text[k], 1); error != 0) return error;
    } else {
      dos::console_output(text[k]);
    }
  }
  return 0;
}

bool host_output_is(const char* /*name*/) {
  return false;
}

int host_code_segment() {
  return static_cast<std::uint16_t>(dos::code_segment() - dos::prefix_segment());
}

void host_exit(int status) {
  dos::restore_vectors();
  dos::exit(static_cast<std::uint8_t>(status));
}

}  // namespace packtext::programs
