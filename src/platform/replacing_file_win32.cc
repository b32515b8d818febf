#include <fcntl.h>
#include <io.h>

#include <memory>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/replacing_file.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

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

// Removes the temporary files of killed runs; anything else is left alone, and a file that
// cannot be removed stays for a later run.
void remove_left_temporaries(const std::string& directory) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = wide_name(directory + std::string(kTemporaryPrefix) + "*");
  HANDLE listing = FindFirstFileW(pattern.c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return;
  const std::unique_ptr<void, BOOL (*)(HANDLE)> closing(listing, FindClose);
  do {
    const std::string name = oem_text(found.cFileName);
    if (!is_temporary_name(name)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    const OwnedHandle handle(CreateFileW(wide_name(directory + name).c_str(), GENERIC_READ | DELETE,
                                         kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) continue;
    const HANDLE file = handle.get();
    if (GetFileType(file) == FILE_TYPE_DISK && lock_marker(file)) delete_through(file);
  } while (FindNextFileW(listing, &found));
}

}  // namespace

std::string ReplacingFile::resolve_target(const std::string& target) {
  const std::wstring name = wide_name(target);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return target;
  std::string resolved = target;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // The sysop's link stays a link: the file it points to is the one replaced.
    const OwnedHandle handle(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
      throw Failure(target + ": cannot open for writing: it is a symbolic link to nothing");
    }
    std::wstring real(4096, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle.get(), real.data(), static_cast<DWORD>(real.size()), 0);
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

void remove_left_temporaries_beside(const std::string& path) {
  remove_left_temporaries(directory_of(path));
}

OwnedHandle ReplacingFile::open_directory(const std::string&) const { return OwnedHandle(); }

void ReplacingFile::remove_left_temporaries_here() const { remove_left_temporaries(directory_); }

// The temporary file is written through to the disk (FILE_FLAG_WRITE_THROUGH), given the
// replaced file's attributes and flushed through its handle, then put in place by MoveFileExW
// with replace and write-through: one rename, which fails as a whole when the old file may not
// go (a program has it open without letting it be deleted). ReplaceFileW is not used: where it
// fails halfway it may leave a backup file of its own beside the bulletin. MoveFileExW takes
// names, so the handle is closed just before; until then no other program may write to the file.
// The new file has the security its directory gives new files.
int ReplacingFile::create_temporary(const std::string&, const std::string& path,
                                    const std::string& target) const {
  OwnedHandle handle(CreateFileW(wide_name(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                 FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return -1;
    throw Failure(windows_error_reason(target, "cannot create", error));
  }
  const HANDLE file = handle.get();
  if (!lock_marker(file)) {
    const DWORD error = GetLastError();
    delete_through(file);
    throw Failure(windows_error_reason(target, "cannot create", error));
  }
  // The descriptor owns the handle from here.
  const int descriptor = descriptor_taking(handle, 0);
  if (descriptor < 0) {
    delete_through(file);
    throw Failure(target + ": cannot create: no descriptor for the temporary file");
  }
  return descriptor;
}

void ReplacingFile::remove_temporary() noexcept {
  if (file_.descriptor() >= 0) {
    delete_through(handle_of(file_.descriptor()));
  } else if (!temporary_path_.empty()) {
    DeleteFileW(wide_name(temporary_path_).c_str());
  }
}

void ReplacingFile::take_over_target_attributes() {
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
}

void ReplacingFile::put_in_place() {
  const std::wstring target = wide_name(target_);
  file_.close();
  if (!MoveFileExW(wide_name(temporary_path_).c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw Failure(windows_error_reason(target_, "cannot replace", GetLastError()));
  }
  committed_ = true;
}

}  // namespace marvol::platform
