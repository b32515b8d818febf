#include <fcntl.h>
#include <io.h>

#include <random>
#include <utility>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/replacing_file.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kCreateTries = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A live run holds a lock on one byte far past the end of its temporary file, where no read or
// write ever goes; the system drops it when the run ends however it ends. A file whose byte can
// be locked was left by a killed run.
OVERLAPPED marker_byte() {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFF;
  at.OffsetHigh = 0x7FFFFFFF;
  return at;
}

bool lock_marker(HANDLE handle) {
  OVERLAPPED at = marker_byte();
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

// Has the open file deleted when its last handle closes: through the handle, never by name.
bool delete_through(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

std::string resolve_target(const std::string& target) {
  const std::wstring name = wide_name(target);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return target;
  std::string resolved = target;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // The sysop's link stays a link: the file it points to is the one replaced.
    HANDLE handle = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      throw Failure(target + ": cannot open for writing: it is a symbolic link to nothing");
    }
    std::wstring real(4096, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, real.data(), static_cast<DWORD>(real.size()), 0);
    CloseHandle(handle);
    if (length == 0 || length >= real.size()) {
      throw Failure(windows_error_reason(target, "cannot follow the link", GetLastError()));
    }
    real.resize(length);
    if (real.starts_with(L"\\\\?\\") && real.size() > 6 && real[5] == L':') real.erase(0, 4);
    resolved = oem_text(real);
  }
  const DWORD final_attributes = GetFileAttributesW(wide_name(resolved).c_str());
  if (final_attributes != INVALID_FILE_ATTRIBUTES) {
    if ((final_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      throw Failure(target + ": is not a regular file");
    }
    // A file the sysop made read-only is not replaced behind their back.
    if ((final_attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      throw Failure(target + ": cannot open for writing: it is read-only");
    }
  }
  return resolved;
}

std::string random_temporary_name() {
  static std::mt19937_64 generator{std::random_device{}() ^
                                   (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32)};
  std::string name(kTemporaryPrefix);
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kNameLetters - 2);
  for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) name += kNameLetters[letter(generator)];
  return name;
}

// Removes the temporary files of killed runs; anything else is left alone, and a file that
// cannot be removed stays for a later run.
void remove_left_temporaries(const std::string& directory) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = wide_name(directory) + L".marvol-*";
  HANDLE listing = FindFirstFileW(pattern.c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = oem_text(found.cFileName);
    if (!is_temporary_name(name)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    HANDLE handle =
        CreateFileW(wide_name(directory + name).c_str(), GENERIC_READ | DELETE, kShareAll, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) continue;
    if (GetFileType(handle) == FILE_TYPE_DISK && lock_marker(handle)) delete_through(handle);
    CloseHandle(handle);
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
}

}  // namespace

void remove_left_temporaries_beside(const std::string& path) {
  remove_left_temporaries(directory_of(path));
}

// The temporary file is written through to the disk (FILE_FLAG_WRITE_THROUGH), given the
// replaced file's attributes and flushed through its handle, then put in place by MoveFileExW
// with replace and write-through: one rename, which fails as a whole when the old file may not
// go (a program has it open without letting it be deleted). ReplaceFileW is not used: where it
// fails halfway it may leave a backup file of its own beside the bulletin. MoveFileExW takes
// names, so the handle is closed just before; until then no other program may write to the file.
// The new file has the security its directory gives new files.
ReplacingFile::ReplacingFile(const std::string& target)
    : target_(resolve_target(target)), directory_(directory_of(target_)) {
  remove_left_temporaries(directory_);
  for (int attempt = 0; attempt < kCreateTries; ++attempt) {
    std::string name = random_temporary_name();
    const std::string path = directory_ + name;
    HANDLE handle =
        CreateFileW(wide_name(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      throw Failure(windows_error_reason(target, "cannot create", error));
    }
    if (!lock_marker(handle)) {
      const DWORD error = GetLastError();
      delete_through(handle);
      CloseHandle(handle);
      throw Failure(windows_error_reason(target, "cannot create", error));
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (descriptor < 0) {
      delete_through(handle);
      CloseHandle(handle);
      throw Failure(target + ": cannot create: no descriptor for the temporary file");
    }
    temporary_name_ = std::move(name);
    temporary_path_ = path;
    // Reasons name the file being replaced, which is what the sysop knows.
    file_ = File(target_ + " (written as " + temporary_name_ + ")", descriptor);
    return;
  }
  throw Failure(target + ": cannot create: no free temporary name in its directory");
}

ReplacingFile::~ReplacingFile() {
  if (committed_) return;
  if (file_.descriptor() >= 0) {
    delete_through(handle_of(file_.descriptor()));
  } else if (!temporary_path_.empty()) {
    DeleteFileW(wide_name(temporary_path_).c_str());
  }
}

void ReplacingFile::commit() {
  const std::wstring target = wide_name(target_);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool replaces = attributes != INVALID_FILE_ATTRIBUTES;
  if (replaces && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    throw Failure(target_ + ": is not a regular file");
  }
  if (replaces) {
    // Hidden, system, archive: what the sysop set stays set. Read-only was refused at the start.
    FILE_BASIC_INFO basic{};
    const HANDLE handle = handle_of(file_.descriptor());
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
      basic.FileAttributes =
          attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    }
  }
  file_.sync();
  // The last moment a stop leaves the old file in place.
  stop_if_asked();
  file_.close();
  if (!MoveFileExW(wide_name(temporary_path_).c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw Failure(windows_error_reason(target_, "cannot replace", GetLastError()));
  }
  committed_ = true;
}

}  // namespace marvol::platform
