// The test helpers' scratch folders and runs of programs on Windows (test_support.cpp has them
// for POSIX hosts): CreateProcessW with the standard handles given, and the exit code.

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace packtext::testing_support {

namespace {

std::wstring widen(const std::string& text) {
  return std::filesystem::path(text).wstring();
}

// One word of a command line as the C runtime of the program splits it again: in quotes, with
// the backslashes before a quote, and the quote itself, escaped.
void append_word(std::wstring& line, const std::wstring& word) {
  if (!line.empty()) line += L' ';
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

HANDLE open_inherited(const std::string& path, bool writing) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(widen(path).c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// This process's environment with the given entries before it, as CreateProcessW takes it.
std::wstring environment_block(const std::vector<std::string>& added) {
  std::wstring block;
  for (const std::string& entry : added) block += widen(entry) + L'\0';
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
    block += entry;
    block += L'\0';
  }
  FreeEnvironmentStringsW(own);
  block += L'\0';
  return block;
}

}  // namespace

std::string make_scratch_folder() {
  static unsigned made = 0;
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::filesystem::path path =
        temporary / ("packtest." + std::to_string(GetCurrentProcessId()) + "." +
                     std::to_string(GetTickCount()) + "." + std::to_string(made++));
    if (std::filesystem::create_directory(path, error)) return path.string();
  }
  ADD_FAILURE() << "no scratch folder in " << temporary.string();
  return temporary.string();
}

RunResult run_in_folder(const std::string& program, const std::string& folder,
                        const RunOptions& options) {
  const std::string capture = make_scratch_folder();
  HANDLE in = open_inherited(options.standard_input, false);
  HANDLE out = open_inherited(capture + "\\out", true);
  HANDLE err = open_inherited(capture + "\\err", true);
  EXPECT_NE(in, INVALID_HANDLE_VALUE);
  EXPECT_NE(out, INVALID_HANDLE_VALUE);
  EXPECT_NE(err, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  for (const int handle : options.closed_handles) {
    (handle == 0   ? startup.hStdInput
     : handle == 1 ? startup.hStdOutput
                   : startup.hStdError) = nullptr;
  }

  // The program's path as this process resolves it: the child starts in another folder.
  std::vector<std::string> words = options.prefix;
  std::vector<std::string> command = program_command(program);
  command.front() = std::filesystem::absolute(command.front()).string();
  words.insert(words.end(), command.begin(), command.end());
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::wstring line;
  for (const std::string& word : words) append_word(line, widen(word));
  std::wstring environment = environment_block(options.environment);
  const std::wstring application = widen(words.front());
  const std::wstring directory = widen(folder);

  RunResult result;
  PROCESS_INFORMATION process{};
  // Now and then, under load, wine fails to bring a new process up (ERROR_INTERNAL_ERROR)
  // before any of the program has run: then it is started again.
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(100);
    std::wstring writable_line = line;  // CreateProcessW may change it
    started = CreateProcessW(application.c_str(), writable_line.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT, environment.data(), directory.c_str(),
                             &startup, &process) != 0;
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (started) {
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeout_seconds) * 1000) !=
        WAIT_OBJECT_0) {
      ADD_FAILURE() << program << " ran past its " << options.timeout_seconds << " s";
      TerminateProcess(process.hProcess, 255);
      WaitForSingleObject(process.hProcess, INFINITE);
    } else {
      DWORD status = 0;
      if (GetExitCodeProcess(process.hProcess, &status) != 0) {
        result.status = static_cast<int>(status);
      }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "CreateProcessW " << words.front() << ": error " << GetLastError();
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  result.output = read_file(capture + "\\out");
  result.errors = read_file(capture + "\\err");
  remove_tree(capture);
  return result;
}

}  // namespace packtext::testing_support
