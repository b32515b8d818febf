#include <string>

#include "platform/failure.h"
#include "platform/run_lock.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

// Windows locks byte ranges of files, not directories: the lock is on the first byte of a
// hidden file in the directory. The run that creates the file has it deleted when its handle
// closes, however the run ends; a run that finds it opens it as it is.
constexpr const char* kLockFileName = "MARVOL.LCK";
constexpr int kOpenTries = 20;

std::string shown_name(const std::string& directory) {
  if (!directory.empty()) return directory;
  std::wstring current(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
  if (length == 0 || length >= current.size()) return ".";
  current.resize(length);
  return oem_text(current);
}

std::string lock_path(const std::string& directory) {
  if (directory.empty()) return kLockFileName;
  const char last = directory.back();
  if (last == '\\' || last == '/' || last == ':') return directory + kLockFileName;
  return directory + "\\" + kLockFileName;
}

// The lock file, opened or created. A file being deleted (its last run ending just now) cannot be
// opened for a moment: tried again.
HANDLE open_lock_file(const std::string& directory) {
  const std::wstring name = wide_name(lock_path(directory));
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD error = 0;
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShare, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (handle != INVALID_HANDLE_VALUE) return handle;
      error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
    }
    if (error != ERROR_ACCESS_DENIED) break;
    Sleep(5);
  }
  throw Failure(windows_error_reason("work directory " + shown_name(directory),
                                     "cannot open to lock it", error));
}

}  // namespace

RunLock::RunLock(const std::string& directory) {
  const HANDLE handle = open_lock_file(directory);
  OVERLAPPED first_byte{};
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &first_byte)) {
    handle_ = static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
    return;
  }
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
    throw Failure("work directory " + shown_name(directory) +
                  ": another run holds it (an overlapping scheduled run?); this run touched no "
                  "file");
  }
  throw Failure(windows_error_reason("work directory " + shown_name(directory),
                                     "cannot lock against a second run", error));
}

// Windows handles are 32-bit values even in 64-bit programs, so the handle fits the int member.
RunLock::~RunLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle_)));
}

}  // namespace marvol::platform
