/*
 * Answers questions about paths with Win32 calls: what stands at a name, whether two names lead to
 * one file, and which standard stream is on a given file. Files are matched by identity, the
 * volume and index read from an open handle, which same_file and standard_stream_at both rely on.
 * path_kind and delete_file throw Failure with the Windows error, while the identity lookups turn
 * a failed call into no value. Nothing is kept between calls, and several questions about links
 * and owners get a fixed answer here.
 */
#include <optional>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/owned_handle.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

// The errors that say only that nothing stands at the name.
bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME ||
         error == ERROR_INVALID_DRIVE;
}

// The attributes of what a link at name points to.
DWORD attributes_through_link(const std::wstring& name, const std::string& path) {
  // Access 0 asks for no right to read or write, enough for querying attributes.
  // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory, and leaving out
  // FILE_FLAG_OPEN_REPARSE_POINT makes the open follow the link.
  const OwnedHandle handle(
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    if (is_missing(error)) return INVALID_FILE_ATTRIBUTES;
    throw Failure(windows_error_reason(path, "cannot examine", error));
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle.get(), &information)) {
    throw Failure(windows_error_reason(path, "cannot examine", GetLastError()));
  }
  return information.dwFileAttributes;
}

// The index is unique only within its volume, so the volume serial number has to be compared along
// with both halves.
struct FileIdentity {
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
  bool operator==(const FileIdentity&) const = default;
};

// The file an open handle is on; nothing for a console or a pipe.
std::optional<FileIdentity> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  // The checks run left to right, so GetFileType sees only a plausible handle and only a disk file
  // is asked for its information.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information)) {
    return std::nullopt;
  }
  return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                      information.nFileIndexLow};
}

std::optional<FileIdentity> identity(const std::string& path) {
  const OwnedHandle handle(CreateFileW(
      wide_name(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return std::nullopt;
  return identity_of(handle.get());
}

std::wstring full_name(const std::string& path) {
  const std::wstring name = wide_name(path);
  // With no buffer the call returns the length including the closing null, on success the second
  // call returns it without: 5, then 4 for "C:\A". A second result of 5 or more means the name no
  // longer fits, and the name is used as given.
  const DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (length == 0) return name;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return name;
  full.resize(written);
  return full;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::wstring full_a = full_name(a);
  const std::wstring full_b = full_name(b);
  // Windows compares names whatever their case.
  if (CompareStringOrdinal(full_a.c_str(), static_cast<int>(full_a.size()), full_b.c_str(),
                           static_cast<int>(full_b.size()), TRUE) == CSTR_EQUAL) {
    return true;
  }
  // Names that differ can still reach one file, through a hard link for example, so the files
  // themselves are compared last.
  const auto file_a = identity(a);
  // Without the first test, two paths that cannot be opened would both give nullopt and compare
  // equal.
  return file_a && file_a == identity(b);
}

PathKind path_kind(const std::string& path) {
  const std::wstring name = wide_name(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // As on any system: only a name that is not there is missing; an error that leaves it
    // unknown (access denied on the way) is a failure, not an empty users file.
    const DWORD error = GetLastError();
    if (is_missing(error)) return PathKind::kMissing;
    throw Failure(windows_error_reason(path, "cannot examine", error));
  }
  // These attributes describe the link itself, so its target must be asked; a link whose target is
  // missing counts as missing.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    attributes = attributes_through_link(name, path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::kDirectory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathKind::kOther;
  return PathKind::kRegularFile;
}

std::string directory_of(const std::string& path) {
  // "C:\BBS\GEN\TOWNS" and "C:/BBS/TOWNS" as well as "C:TOWNS" (the drive's current directory).
  const auto separator = path.find_last_of("\\/:");
  if (separator == std::string::npos) return "";
  // The separator stays in the result: in "C:TOWNS" it is at 1, giving "C:", so a file name can be
  // appended directly.
  return path.substr(0, separator + 1);
}

void delete_file(const std::string& path) {
  if (!DeleteFileW(wide_name(path).c_str())) {
    throw Failure(windows_error_reason(path, "cannot delete", GetLastError()));
  }
}

std::string follow_own_links(const std::string& path, const std::string&) { return path; }

std::string others_who_may_change(const std::string&) { return ""; }

std::string others_who_may_change(const File&) { return ""; }

std::optional<ChangeableDirectory> directory_others_may_change_on_the_way(const std::string&,
                                                                          const std::string&) {
  return std::nullopt;
}

std::optional<std::string> standard_stream_at(const std::string& path) {
  const auto named = identity(path);
  if (!named) return std::nullopt;
  const struct {
    DWORD handle;
    const char* name;
  } streams[] = {{STD_INPUT_HANDLE, "standard input"},
                 {STD_OUTPUT_HANDLE, "standard output"},
                 {STD_ERROR_HANDLE, "standard error"}};
  for (const auto& stream : streams) {
    // named holds a value here, so a stream without an identity never matches. If several streams
    // are on the file, the first in the table is reported.
    if (identity_of(GetStdHandle(stream.handle)) == named) return stream.name;
  }
  return std::nullopt;
}

std::optional<std::string> dangling_link_target(const std::string&) { return std::nullopt; }

std::string account_of(unsigned uid) { return "uid " + std::to_string(uid); }

std::optional<std::string> owner_name(const std::string&) { return std::nullopt; }

}  // namespace marvol::platform
