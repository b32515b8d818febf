#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/owned_handle.h"
#include "platform/process.h"
#include "platform/run_lock.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

struct Disposition {
  DWORD access;
  DWORD creation;
  bool empty;
};

Disposition disposition_of(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return {GENERIC_READ, OPEN_EXISTING, false};
    case OpenMode::kReadWriteKeep:
      return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, false};
    case OpenMode::kReadWriteEmpty:
      return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, true};
    case OpenMode::kWriteEmpty:
      return {GENERIC_WRITE, OPEN_ALWAYS, true};
    case OpenMode::kWriteNew:
      return {GENERIC_WRITE, CREATE_NEW, false};
    case OpenMode::kAppend:
      // Without the right to write anywhere else, every write goes to the end.
      return {FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, false};
  }
  return {GENERIC_READ, OPEN_EXISTING, false};
}

const char* file_kind(DWORD type) {
  if (type == FILE_TYPE_PIPE) return ": is a pipe, not a regular file";
  if (type == FILE_TYPE_CHAR) return ": is a device, not a regular file";
  return ": is not a regular file";
}

// Offsets of more than 32 bits go in two halves; the handle's own position is never used.
OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// One call moves at most this much, well inside a DWORD.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

void set_length(HANDLE handle, std::uint64_t length, const std::string& path) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) {
    throw Failure(windows_error_reason(path, "cannot set the file length", GetLastError()));
  }
}

}  // namespace

File::File(const std::string& path, OpenMode mode, Links links) : path_(path) {
  const bool refuse_links = links == Links::kRefuse;
  const std::wstring name = wide_name(path);
  // Look before opening: emptying must never hit a directory, nor a work file a link.
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (refuse_links && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      throw Failure(path + kLinkRefusedReason);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      throw Failure(path + kDirectoryReason);
    }
  }
  const Disposition how = disposition_of(mode);
  // Others may go on reading and writing the file, as the host does with its users file. A work
  // file's link (a reparse point put in place after the look) is opened itself, not followed.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (refuse_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  OwnedHandle owned(CreateFileW(name.c_str(), how.access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                how.creation, flags, nullptr));
  if (!owned.valid()) {
    const bool writing = mode != OpenMode::kRead;
    throw Failure(windows_error_reason(path, writing ? "cannot open for writing" : "cannot open",
                                       GetLastError()));
  }
  const HANDLE handle = owned.get();
  std::string refusal;
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION information{};
  if (type != FILE_TYPE_DISK) {
    refusal = path + file_kind(type);
  } else if (refuse_links && GetFileInformationByHandle(handle, &information)) {
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      refusal = path + kLinkRefusedReason;
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      refusal = path + kDirectoryReason;
    } else if (information.nNumberOfLinks > 1) {
      refusal = path + kHardLinksReason;
    }
  }
  if (!refusal.empty()) throw Failure(refusal);
  // A file just created, or left empty, is not emptied again.
  LARGE_INTEGER size{};
  if (how.empty && (!GetFileSizeEx(handle, &size) || size.QuadPart > 0)) {
    set_length(handle, 0, path);
  }
  // The handle is kept as a C runtime descriptor, which closing gives back to the system.
  fd_ = descriptor_taking(owned, mode == OpenMode::kRead ? _O_RDONLY : 0);
  if (fd_ < 0) throw Failure(system_error_reason(path, "cannot open", errno));
  if (refuse_links && how.empty) watch_in_run_lock(path, fd_);
}

OpenCall regular_file_open_call() { return nullptr; }

void File::close_quietly(int descriptor) noexcept { _close(descriptor); }

std::uint64_t File::length() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_of(fd_), &size)) {
    throw Failure(windows_error_reason(path_, "cannot take the file length", GetLastError()));
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::chrono::sys_seconds File::modification_time() const {
  FILETIME written{};
  if (!GetFileTime(handle_of(fd_), nullptr, nullptr, &written)) {
    throw Failure(windows_error_reason(path_, "cannot take the modification time", GetLastError()));
  }
  // A file time counts 100-nanosecond steps from 1601; the system clock seconds from 1970.
  constexpr std::int64_t kStepsASecond = 10'000'000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  const auto steps = static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                               written.dwLowDateTime);
  return std::chrono::sys_seconds(
      std::chrono::seconds(steps / kStepsASecond - kSecondsFrom1601To1970));
}

File::Stamp File::stamp() const {
  FILETIME written{};
  if (!GetFileTime(handle_of(fd_), nullptr, nullptr, &written)) {
    throw Failure(windows_error_reason(path_, "cannot examine", GetLastError()));
  }
  // Windows keeps no time of a status change apart from the last write.
  const auto steps = static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                               written.dwLowDateTime);
  return {length(), steps, steps};
}

// Windows has no signal that breaks into a call: each gives bytes or a failure.
std::optional<std::size_t> File::read_some(std::uint64_t offset, char* bytes,
                                           std::size_t size) const {
  OVERLAPPED at = at_offset(offset);
  DWORD got = 0;
  if (!ReadFile(handle_of(fd_), bytes, static_cast<DWORD>(std::min(size, kMostAtOnce)), &got,
                &at)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    throw Failure(windows_error_reason(path_, "cannot read", error));
  }
  return got;
}

std::optional<std::size_t> File::write_some(std::uint64_t offset, const char* bytes,
                                            std::size_t size) {
  // Both halves of the offset all ones (kAtEnd) write at the end of the file.
  OVERLAPPED at = at_offset(offset);
  DWORD put = 0;
  if (!WriteFile(handle_of(fd_), bytes, static_cast<DWORD>(std::min(size, kMostAtOnce)), &put,
                 &at)) {
    throw Failure(windows_error_reason(path_, "cannot write", GetLastError()));
  }
  return put;
}

// Files written through (the replacing file is) are on the disk when each write returns, and
// others are flushed at sync(): nothing to start early.
void File::start_writeback(std::uint64_t, std::uint64_t) {}

void File::sync() {
  stop_if_asked();
  if (!FlushFileBuffers(handle_of(fd_))) {
    throw Failure(windows_error_reason(path_, "cannot write", GetLastError()));
  }
}

void File::close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  if (_close(fd) != 0) throw Failure(system_error_reason(path_, "cannot close", errno));
}

}  // namespace marvol::platform
