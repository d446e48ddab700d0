// The process and console services on Windows. A device failure fails the operation with its
// number instead of asking the user in a dialog box (SetErrorMode). Messages go out through
// the standard handles with WriteFile, byte for byte.
//
// The break keys come as console control events to a handler on a thread of their own.
// CTRL_C_EVENT ends the program there and then; CTRL_BREAK_EVENT is noted. A parent that
// started the program with Ctrl-C disabled (SetConsoleCtrlHandler(NULL, TRUE), or a new process
// group) passed that on, and then the system calls no handler for Ctrl-C: it stays disabled.

#include <windows.h>

#include <initializer_list>

#include "lineio/host_console.h"

namespace lineio {

const char* const kHostLineEnd = "\r\n";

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

void host_start() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // A standard handle that the parent left out is the null device from here on, so that a
  // file of the program that happens to get its value never receives a message.
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (is_open(GetStdHandle(which))) continue;
    HANDLE null_device =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null_device != INVALID_HANDLE_VALUE) SetStdHandle(which, null_device);
  }
  SetConsoleCtrlHandler(on_control, TRUE);
}

bool host_break_noted() {
  return InterlockedCompareExchange(&break_noted, 0, 0) != 0;
}

void host_write_stream(Stream stream, const char* text, int n) {
  HANDLE handle = GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  while (n > 0) {
    DWORD count = 0;
    if (WriteFile(handle, text, static_cast<DWORD>(n), &count, nullptr) == 0 || count == 0) return;
    text += count;
    n -= static_cast<int>(count);
  }
}

void host_exit(int status) {
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace lineio
