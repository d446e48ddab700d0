// The process and console services on Windows. A device failure fails the operation with its
// number instead of asking the user in a dialog box (SetErrorMode). Messages go out through
// the standard handles with WriteFile, byte for byte.
//
// The break keys come as console control events to a handler on a thread of their own.
// CTRL_C_EVENT ends the program there and then; CTRL_BREAK_EVENT is noted. A parent that
// started the program with Ctrl-C disabled (SetConsoleCtrlHandler(NULL, TRUE), or a new process
// group) passed that on, and then the system calls no handler for Ctrl-C: it stays disabled.

#include <windows.h>

#include <cstddef>
#include <initializer_list>

#include "programs/host_console.h"
#include "programs/host_file.h"

namespace packtext::programs {

const char* const kHostLineEnd = "\r\n";
const HostWords kHostWords = kWin32Words;

namespace {

volatile LONG break_noted = 0;

BOOL WINAPI on_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      ExitProcess(kBreakStatus);
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&break_noted, 1);
      return TRUE;
    default:
      return FALSE;  // closing the console, logging off: the system's way
  }
}

// Whether a standard handle from the parent is one, and still open.
bool is_open(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

}  // namespace

int host_start() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetConsoleCtrlHandler(on_control, TRUE);
  // A standard handle that the parent left out is the null device from here on, so that a
  // file of the program that happens to get its value never receives a message.
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (is_open(GetStdHandle(which))) continue;
    HANDLE null_device =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null_device == INVALID_HANDLE_VALUE) {
      return map_host_error(static_cast<long>(GetLastError()), false);
    }
    SetStdHandle(which, null_device);
  }
  return 0;
}

bool host_break_noted() {
  return InterlockedCompareExchange(&break_noted, 0, 0) != 0;
}

int host_write_stream(Stream stream, const char* text, int n) {
  HANDLE handle = GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  while (n > 0) {
    DWORD count = 0;
    if (WriteFile(handle, text, static_cast<DWORD>(n), &count, nullptr) == 0) {
      return map_host_error(static_cast<long>(GetLastError()), true);
    }
    if (count == 0) return kErrorDiskFull;
    text += count;
    n -= static_cast<int>(count);
  }
  return 0;
}

bool host_output_is(const char* name) {
  // The names here are ASCII: the programs' own fixed names.
  wchar_t wide[MAX_PATH + 1];
  std::size_t n = 0;
  for (; name[n] != '\0' && n < MAX_PATH; ++n) wide[n] = static_cast<unsigned char>(name[n]);
  wide[n] = L'\0';
  HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION named{};
  BY_HANDLE_FILE_INFORMATION output{};
  const bool same = GetFileInformationByHandle(file, &named) != 0 &&
                    GetFileInformationByHandle(GetStdHandle(STD_OUTPUT_HANDLE), &output) != 0 &&
                    named.dwVolumeSerialNumber == output.dwVolumeSerialNumber &&
                    named.nFileIndexHigh == output.nFileIndexHigh &&
                    named.nFileIndexLow == output.nFileIndexLow;
  CloseHandle(file);
  return same;
}

int host_code_segment() {
  return -1;
}

void host_exit(int status) {
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace packtext::programs
