/*
 * Maps an error number, and for two of the three lookups the operation that met it, to fixed
 * English phrases. The lookups keep no state and can be called in any order. Each phrase is a
 * string literal, so a caller may hold the pointer but must not free or change it. A number with
 * no entry still gets a general word, while a missing cause is nullptr, which the caller has to
 * test before printing.
 */
#include "programs/failure_words.h"

namespace packtext::programs {

namespace {

// The device failures, 150 plus the critical-error code, in the order of those codes.
constexpr const char* kDeviceWords[] = {
    "write-protected medium",
    "unknown unit",
    "drive not ready",
    "unknown command",
    "data error",
    "bad request",
    "seek error",
    "unknown medium",
    "sector not found",
    "out of paper",
    "write fault",
    "read fault",
    "general failure",
};
constexpr int kFirstDeviceError = 150;
// 150 plus 31, the highest critical-error code.
constexpr int kLastDeviceError = 181;

}  // namespace

const char* error_words(int number) {
  switch (number) {
    case 2:
      return "no such file";
    case 3:
      return "no such folder, or a bad name";
    case kErrorTooManyFiles:
      return "too many open files";
    case kErrorAccessDenied:
      return "access denied";
    case 6:
      return "invalid handle";
    case kErrorDiskFull:
      return "disk full";
    case kErrorNotOpen:
      return "file not open";
    case kErrorNotOpenForReading:
      return "file not open for reading";
    case kErrorNotOpenForWriting:
      return "file not open for writing";
    default:
      break;
  }
  // Counted from the table, now 13, so 150 to 162 have words of their own: 152 gives index 2,
  // "drive not ready".
  constexpr int kNamed = static_cast<int>(sizeof kDeviceWords / sizeof kDeviceWords[0]);
  if (number >= kFirstDeviceError && number < kFirstDeviceError + kNamed) {
    return kDeviceWords[number - kFirstDeviceError];
  }
  // Reached only by device numbers past the table, so 163 gives "device failure" and 182 falls
  // through to "failure".
  if (number >= kFirstDeviceError && number <= kLastDeviceError) return "device failure";
  return "failure";
}

const char* operation_verb(FileOperation operation) {
  switch (operation) {
    case FileOperation::open_read:
    case FileOperation::fill_handle:
      return "open";
    case FileOperation::create_write:
      return "create";
    case FileOperation::read:
      return "read";
    case FileOperation::write:
      return "write";
    case FileOperation::close:
      return "close";
    case FileOperation::none:
      break;
  }
  // Reached by FileOperation::none and by a value outside the enumeration.
  return "use";
}

const char* likely_cause(int number, FileOperation operation) {
  // The null device that cannot be opened is cause enough.
  if (operation == FileOperation::fill_handle) return nullptr;
  const bool creating = operation == FileOperation::create_write;
  switch (number) {
    case 2:
      // Creating makes a file that is missing, so here the number cannot simply mean that the file
      // is absent.
      return creating ? "the current folder may have been removed" : nullptr;
    case 3:
      return "a folder on its way is missing or is a file, or links lead round in a loop";
    case kErrorTooManyFiles:
      return "this program or the system has too many files open";
    case kErrorAccessDenied:
      if (creating) {
        return "the folder may be read-only, the file not yours to write, or a folder in its "
               "place";
      }
      if (operation == FileOperation::open_read) {
        return "it may not be yours to read, or it is a folder";
      }
      // What is left once creating and opening to read are ruled out, such as a read or write on a
      // file already open.
      return "another program may hold it locked";
    case kErrorDiskFull:
      return "the disk or your quota is full, or the file has grown past a limit";
    case kErrorNotOpen:
    case kErrorNotOpenForReading:
    case kErrorNotOpenForWriting:
      return "a fault of the program itself";
    case 150:
      return "the disk or its file system is read-only";
    case 152:
      return "the device is missing or not ready";
    case 160:
    case 161:
      return "the disk or device may be failing";
    // Also the number for host errors without a row in the table of host_file.h, such as EPIPE on
    // POSIX, hence a cause for writes only.
    case 162:
      if (operation == FileOperation::write) {
        return "if it is a pipe, the program reading it may have stopped";
      }
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace packtext::programs
