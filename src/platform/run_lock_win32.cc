#include <cstdint>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/run_lock.h"
#include "platform/run_lock_record.h"
#include "platform/win32_support.h"

// Windows locks byte ranges of files, not directories: the lock is on one byte of a hidden file
// in the directory, past the holder's record, since a locked range cannot be read by another
// handle and a second run reads the record. The holder lets others only read the file, so no
// one can delete, rename or write it while it is held; a second run meets that as a sharing
// violation and opens it for reading, to find the lock and the holder's record. The run that
// creates the file has it deleted when its handle closes, however the run ends; a run that finds
// it opens it as it is and deletes it at its end while it still holds the lock.
namespace marvol::platform {
namespace {

constexpr DWORD kLockedByte = 4096;
// A file being deleted (its last run ending just now) cannot be opened for a moment.
constexpr int kOpenTries = 20;
constexpr DWORD kOpenWaitMilliseconds = 5;

constexpr DWORD kHolderAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
constexpr DWORD kHolderShare = FILE_SHARE_READ;
constexpr DWORD kEveryShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

}  // namespace

std::string RunLock::shown_name(const std::string& directory) {
  if (!directory.empty()) return directory;
  std::wstring current(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
  if (length == 0 || length >= current.size()) return ".";
  current.resize(length);
  return oem_text(current);
}

std::string RunLock::joined(const std::string& directory, const std::string& name) {
  const bool absolute =
      (name.size() > 1 && name[1] == ':') || name.starts_with('\\') || name.starts_with('/');
  if (directory.empty() || absolute) return name;
  const char last = directory.back();
  if (last == '\\' || last == '/' || last == ':') return directory + name;
  return directory + "\\" + name;
}

// Names are used by path: the open lock file keeps its directory from being renamed.
void RunLock::open_directory(const std::string&) {}

// Opened or created, never through a link (a reparse point is opened as itself and refused).
RunLock::Opened RunLock::open_lock_file() const {
  const std::wstring name = wide_name(joined(directory_, kRunLockFileName));
  constexpr DWORD kAsItself = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  DWORD error = 0;
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    OwnedHandle file(CreateFileW(name.c_str(), kHolderAccess, kHolderShare, nullptr, OPEN_EXISTING,
                                 kAsItself, nullptr));
    error = GetLastError();
    if (!file.valid() && error == ERROR_FILE_NOT_FOUND) {
      file = OwnedHandle(CreateFileW(name.c_str(), kHolderAccess, kHolderShare, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
      error = GetLastError();
      if (!file.valid() && error == ERROR_FILE_EXISTS) continue;
    }
    bool may_hold = true;
    if (!file.valid() && error == ERROR_SHARING_VIOLATION) {
      // Open elsewhere: a holder, or a run reading a holder's record just now.
      file = OwnedHandle(CreateFileW(name.c_str(), GENERIC_READ, kEveryShare, nullptr,
                                     OPEN_EXISTING, kAsItself, nullptr));
      error = GetLastError();
      may_hold = false;
    }
    if (file.valid()) {
      refuse_unless_plain_file(file.get(), lock_file_);
      return Opened{std::move(file), may_hold};
    }
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    Sleep(kOpenWaitMilliseconds);
  }
  if (error == ERROR_PATH_NOT_FOUND) {
    throw Failure(windows_error_reason("work directory " + directory_shown_,
                                       "cannot open to lock it", error));
  }
  throw Failure(windows_error_reason(lock_file_, "cannot open or create the run lock", error));
}

bool RunLock::try_lock(const OwnedHandle& file) const {
  OVERLAPPED locked_byte{};
  locked_byte.Offset = kLockedByte;
  if (LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &locked_byte)) {
    return true;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  throw Failure(windows_error_reason(lock_file_, "cannot lock against a second run", error));
}

std::string RunLock::read_record(const OwnedHandle& file) {
  char text[64];
  OVERLAPPED start{};
  DWORD got = 0;
  if (!ReadFile(file.get(), text, sizeof text, &got, &start)) return "";
  return std::string(text, got);
}

void RunLock::write_record(const OwnedHandle& file, const std::string& record) {
  OVERLAPPED start{};
  DWORD written = 0;
  if (!WriteFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &written, &start) ||
      written != record.size()) {
    return;
  }
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(record.size());
  if (SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN)) SetEndOfFile(file.get());
}

bool RunLock::process_exists(std::uint64_t process_id) {
  if (process_id > MAXDWORD) return false;
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process_id));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD status = 0;
  const bool running = GetExitCodeProcess(process, &status) && status == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

std::optional<RunLock::Identity> RunLock::identity_of(const OwnedHandle& file) {
  BY_HANDLE_FILE_INFORMATION information{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandle(file.get(), &information) ||
      !GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof standard) ||
      standard.DeletePending) {
    return std::nullopt;
  }
  return Identity{information.dwVolumeSerialNumber,
                  (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::optional<RunLock::Identity> RunLock::identity_of_descriptor(int descriptor) {
  const HANDLE handle = handle_of(descriptor);
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information)) {
    return std::nullopt;
  }
  return Identity{information.dwVolumeSerialNumber,
                  (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::uint64_t RunLock::names_of(const OwnedHandle& file) {
  BY_HANDLE_FILE_INFORMATION information{};
  return GetFileInformationByHandle(file.get(), &information) ? information.nNumberOfLinks : 0;
}

// Opened for its attributes alone, which no other opening's share mode keeps from it.
std::optional<RunLock::Identity> RunLock::identity_at(const std::string& name) const {
  const OwnedHandle file(CreateFileW(
      wide_name(joined(directory_, name)).c_str(), FILE_READ_ATTRIBUTES, kEveryShare, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::nullopt;
  return identity_of(file);
}

// The file is marked for deletion while the lock is still held, so a run that opens it from
// now on sees it being deleted and makes a new one.
void RunLock::let_go() noexcept {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace marvol::platform
