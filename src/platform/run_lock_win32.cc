#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/failure.h"
#include "platform/run_lock.h"
#include "platform/run_lock_record.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

// Windows locks byte ranges of files, not directories: the lock is on one byte of a hidden
// file in the directory, past the holder's record, since a locked range cannot be read by
// another handle and a second run reads the record. The run that creates the file has it
// deleted when its handle closes, however the run ends; a run that finds it opens it as it is
// and deletes it at its end while it still holds the lock.
constexpr DWORD kLockedByte = 4096;
constexpr int kOpenTries = 20;
constexpr int kRecordTries = 20;
constexpr DWORD kRecordWaitMilliseconds = 5;

std::string shown_name(const std::string& directory) {
  if (!directory.empty()) return directory;
  std::wstring current(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
  if (length == 0 || length >= current.size()) return ".";
  current.resize(length);
  return oem_text(current);
}

std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  if (last == '\\' || last == '/' || last == ':') return directory + name;
  return directory + "\\" + name;
}

// The lock file, opened or created, never through a link (a reparse point is opened as itself
// and refused). A file being deleted (its last run ending just now) cannot be opened for a
// moment: tried again.
HANDLE open_lock_file(const std::string& path, const std::string& directory_shown,
                      const std::string& lock_file) {
  const std::wstring name = wide_name(path);
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
  DWORD error = 0;
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    HANDLE handle = CreateFileW(name.c_str(), kAccess, kShare, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      handle = CreateFileW(name.c_str(), kAccess, kShare, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (handle != INVALID_HANDLE_VALUE) return handle;
      error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
    }
    if (error != ERROR_ACCESS_DENIED) break;
    Sleep(5);
  }
  if (error == ERROR_PATH_NOT_FOUND) {
    throw Failure(
        windows_error_reason("work directory " + directory_shown, "cannot open to lock it", error));
  }
  throw Failure(windows_error_reason(lock_file, "cannot open or create the run lock", error));
}

void refuse_unless_plain_file(HANDLE handle, const std::string& lock_file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) {
    throw Failure(windows_error_reason(lock_file, "cannot examine the run lock", GetLastError()));
  }
  const DWORD attributes = information.dwFileAttributes;
  if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0) return;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw Failure(lock_file_link_reason(lock_file, "a link (a reparse point)"));
  }
  throw Failure(lock_file_not_regular_reason(lock_file));
}

bool delete_pending(HANDLE handle) {
  FILE_STANDARD_INFO information{};
  return GetFileInformationByHandleEx(handle, FileStandardInfo, &information, sizeof information) &&
         information.DeletePending;
}

std::optional<RunLockHolder> holder_of(HANDLE handle) {
  for (int attempt = 0; attempt < kRecordTries; ++attempt) {
    char text[64];
    OVERLAPPED start{};
    DWORD got = 0;
    if (ReadFile(handle, text, sizeof text, &got, &start) && got > 0) {
      if (const auto holder = parse_run_lock_record(std::string_view(text, got))) return holder;
    }
    Sleep(kRecordWaitMilliseconds);
  }
  return std::nullopt;
}

// A record that cannot be written costs only the process id in a second run's reason.
void write_record(HANDLE handle) {
  const std::string record =
      run_lock_record(RunLockHolder{GetCurrentProcessId(), std::chrono::system_clock::now()});
  OVERLAPPED start{};
  DWORD written = 0;
  if (!WriteFile(handle, record.data(), static_cast<DWORD>(record.size()), &written, &start) ||
      written != record.size()) {
    return;
  }
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(record.size());
  if (SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) SetEndOfFile(handle);
}

}  // namespace

RunLock::RunLock(const std::string& directory) : path_(joined(directory, kRunLockFileName)) {
  const std::string directory_shown = shown_name(directory);
  const std::string lock_file = joined(directory_shown, kRunLockFileName);
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    OwnedHandle owned(
        reinterpret_cast<std::intptr_t>(open_lock_file(path_, directory_shown, lock_file)));
    const HANDLE handle = reinterpret_cast<HANDLE>(owned.get());
    refuse_unless_plain_file(handle, lock_file);
    OVERLAPPED locked_byte{};
    locked_byte.Offset = kLockedByte;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &locked_byte)) {
      const DWORD error = GetLastError();
      if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        throw Failure(
            held_lock_reason(directory_shown, holder_of(handle), std::chrono::system_clock::now()));
      }
      throw Failure(windows_error_reason(lock_file, "cannot lock against a second run", error));
    }
    // A file its last holder is deleting is one no later run would see: opened again.
    if (delete_pending(handle)) {
      owned.reset();
      Sleep(5);
      continue;
    }
    write_record(handle);
    handle_ = std::move(owned);
    return;
  }
  throw Failure(lock_file_replaced_reason(lock_file));
}

// The file is marked for deletion while the lock is still held, so a run that opens it from
// now on sees it being deleted and makes a new one.
RunLock::~RunLock() {
  if (!handle_.valid()) return;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_.get()), FileDispositionInfo,
                             &disposition, sizeof disposition);
}

}  // namespace marvol::platform
