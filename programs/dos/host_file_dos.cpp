// The file services on DOS, each one DOS call: 3Dh with access and sharing mode 0 to open for
// reading, 3Ch with attribute 0 to create or empty, 3Fh, 40h and 3Eh. DOS error codes are this
// system's own numbers and pass through unchanged; a call that met a device failure, which
// the critical-error handler failed, becomes 150 plus the code of that failure.
//
// DOS has no pipes (a pipe between programs is a temporary file), no links and no permission
// bits, so nothing of that is asked or refused here.

#include "programs/dos/dos_interrupts.h"
#include "programs/dos/dos_services.h"
#include "programs/host_file.h"

namespace packtext::programs {

namespace {

constexpr int kFirstDeviceError = 150;
constexpr std::uint8_t kReadOnly = 0;
constexpr std::uint16_t kNormalFile = 0;

int opened(const dos::Answer& answer, bool writing, HostFile& file) {
  if (answer.failed) return map_host_error(answer.ax, writing);
  file = {};
  file.handle = answer.ax;
  file.writing = writing;
  const dos::Answer information = dos::device_information(answer.ax);
  file.regular = !information.failed && (information.ax & dos::kIsDevice) == 0;
  return 0;
}

std::uint16_t handle_of(const HostFile& file) {
  return static_cast<std::uint16_t>(file.handle);
}

}  // namespace

// Called right after a failed call that began with no device failure noted: DOS answers a
// call that the critical-error handler failed with error 83, but which failure it was is the
// handler's to tell.
int map_host_error(long host_error, bool /*writing*/) {
  if (const int critical = dos::take_critical_error(); critical >= 0) {
    return kFirstDeviceError + critical;
  }
  return static_cast<int>(host_error);
}

int host_open_read(const char* name, HostFile& file) {
  dos::forget_critical_error();
  return opened(dos::open(name, kReadOnly), false, file);
}

int host_create_write(const char* name, const HostFile* /*input*/, HostFile& file,
                      Refusal& refusal) {
  refusal = Refusal::none;
  dos::forget_critical_error();
  return opened(dos::create(name, kNormalFile), true, file);
}

int host_read(const HostFile& file, std::uint8_t* bytes, int n, int& got) {
  got = 0;
  dos::forget_critical_error();
  const dos::Answer read = dos::read(handle_of(file), bytes, static_cast<std::uint16_t>(n));
  if (read.failed) return map_host_error(read.ax, false);
  got = read.ax;
  return 0;
}

int host_write(const HostFile& file, const std::uint8_t* bytes, int n) {
  // A write of no bytes would cut the file where it stands.
  if (n == 0) return 0;
  dos::forget_critical_error();
  const dos::Answer written = dos::write(handle_of(file), bytes, static_cast<std::uint16_t>(n));
  if (written.failed) return map_host_error(written.ax, true);
  return written.ax < n ? kErrorDiskFull : 0;
}

int host_close(HostFile& file) {
  dos::forget_critical_error();
  const dos::Answer closed = dos::close(handle_of(file));
  return closed.failed ? map_host_error(closed.ax, file.writing) : 0;
}

void host_widen_pipe(const HostFile& /*file*/, int /*bytes*/) {}

}  // namespace packtext::programs
