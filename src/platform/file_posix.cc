#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/own_links_posix.h"
#include "platform/process.h"
#include "platform/run_lock.h"

namespace marvol::platform {
namespace {

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWriteKeep:
      return O_RDWR | O_CREAT;
    case OpenMode::kReadWriteEmpty:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::kWriteEmpty:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::kWriteNew:
      return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

const char* file_kind(mode_t mode) {
  if (S_ISDIR(mode)) return kDirectoryReason;
  if (S_ISFIFO(mode)) return kFifoReason;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return kDeviceReason;
  if (S_ISSOCK(mode)) return kSocketReason;
  return ": is not a regular file";
}

// The file at opened_path (path, as reasons name it), checked as an earlier work file, deleted
// and made again by make(): the new descriptor. Deleted, not emptied: a run that still has the
// earlier file open (one whose lock was deleted under it, see run_lock.h) writes on into that
// file, never into this run's.
template <typename Make>
int made_anew(const std::string& path, const std::string& opened_path, Make&& make) {
  if (::unlink(opened_path.c_str()) != 0 && errno != ENOENT) {
    throw Failure(system_error_reason(path, "cannot delete to make it anew", errno));
  }
  const int fd = make();
  if (fd < 0) throw Failure(system_error_reason(path, "cannot make it anew", errno));
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

}  // namespace

File::File(const std::string& path, OpenMode mode, Links links) : path_(path) {
  const bool refuse_links = links == Links::kRefuse;
  const bool writing = mode != OpenMode::kRead;
  const char* const cannot_open = writing ? "cannot open for writing" : "cannot open";
  // The file behind the caller's own links, opened without following any link put there since.
  const std::string opened_path =
      links == Links::kFollowOwn ? follow_own_links(path, cannot_open) : path;
  const bool no_link_at_end = refuse_links || links == Links::kFollowOwn;
  // Look before opening: opening a FIFO would block, and emptying must never hit a non-file.
  struct stat before {};
  if ((refuse_links ? ::lstat(opened_path.c_str(), &before)
                    : ::stat(opened_path.c_str(), &before)) == 0) {
    if (S_ISLNK(before.st_mode)) throw Failure(path + kLinkRefusedReason);
    if (!S_ISREG(before.st_mode)) throw Failure(path + file_kind(before.st_mode));
  }
  int flags = open_flags(mode) | O_CLOEXEC | O_NONBLOCK;
  // A file of the program's own is emptied only once it is known to be one (below).
  const bool empty_after_check = refuse_links && (flags & O_TRUNC) != 0;
  if (refuse_links) flags &= ~O_TRUNC;
  if (no_link_at_end) flags |= O_NOFOLLOW;
  // The run's own files hold what callers typed: readable by their owner alone.
  const mode_t creation_mode = refuse_links ? 0600 : 0666;
  // Behind the caller's own links, the file is opened in its directory opened name by name, so
  // that no directory on the way is swapped for another account's link after the look.
  OwnedHandle directory;
  std::string name = opened_path;
  if (links == Links::kFollowOwn) {
    const std::string directory_path = directory_of(opened_path);
    directory = open_directory_following_own_links(directory_path, path, DirectoryUse::kOpenIn);
    if (!directory.valid()) throw Failure(system_error_reason(path, cannot_open, errno));
    name = opened_path.substr(directory_path.size());
  }
  // O_NONBLOCK keeps a FIFO swapped in between the look and the open from hanging the run.
  const auto open_at_name = [&](int more_flags) {
    int fd = -1;
    do {
      fd = ::openat(directory.valid() ? directory.get() : AT_FDCWD, name.c_str(),
                    flags | more_flags, creation_mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
  };
  // A work file to be emptied is made anew instead (below), unless it can be made at once.
  bool made = false;
  if (empty_after_check) {
    fd_ = open_at_name(O_EXCL);
    made = fd_ >= 0;
  }
  if (!made && (!empty_after_check || errno == EEXIST)) fd_ = open_at_name(0);
  if (fd_ < 0) {
    const int error = errno;
    // A link put in place between the look and the open.
    if (refuse_links && error == ELOOP) throw Failure(path + kLinkRefusedReason);
    if (refuse_links && writing && (error == EACCES || error == EPERM) &&
        ::lstat(path.c_str(), &before) == 0 && before.st_uid != ::geteuid()) {
      throw Failure(system_error_reason(path, cannot_open, error) +
                    "; it was left by an earlier run that failed, belongs to " +
                    account_of(before.st_uid) +
                    ", and deleting it is safe: a run makes its work files anew");
    }
    if (error == ELOOP && no_link_at_end) {
      throw Failure(path + ": " + cannot_open + ": it became a symbolic link while it was opened");
    }
    throw Failure(system_error_reason(path, cannot_open, error));
  }
  struct stat opened {};
  const bool examined = ::fstat(fd_, &opened) == 0;
  std::string refusal;
  if (!examined || !S_ISREG(opened.st_mode)) {
    refusal = path + file_kind(opened.st_mode);
  } else if (refuse_links && opened.st_nlink > 1) {
    refusal = path + kHardLinksReason;
  }
  if (!refusal.empty()) {
    ::close(fd_);
    fd_ = -1;
    throw Failure(refusal);
  }
  const int status = ::fcntl(fd_, F_GETFL);
  if (status >= 0) ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK);
  // One left by an earlier version of the program, readable by others, is made private too.
  if (refuse_links && writing && !empty_after_check && (opened.st_mode & 077) != 0) {
    ::fchmod(fd_, 0600);
  }
  if (empty_after_check && !made) {
    ::close(std::exchange(fd_, -1));
    fd_ = made_anew(path, opened_path, [&] { return open_at_name(O_EXCL); });
  }
  if (empty_after_check) watch_in_run_lock(opened_path, fd_);
}

namespace {

// The one device the library may open by name: its own source of random bytes (SQLite seeds its
// generator from it, and from the time of day where it cannot).
constexpr std::string_view kRandomness = "/dev/urandom";

int open_regular_file(const char* path, int flags, int mode) {
  const int descriptor = ::open(path, flags | O_NONBLOCK, static_cast<mode_t>(mode));
  if (descriptor < 0) return descriptor;
  struct stat opened {};
  if (::fstat(descriptor, &opened) != 0 ||
      !(S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode) ||
        (S_ISCHR(opened.st_mode) && std::string_view(path) == kRandomness))) {
    ::close(descriptor);
    errno = ENXIO;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0) {
    const int status = ::fcntl(descriptor, F_GETFL);
    if (status >= 0) ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK);
  }
  return descriptor;
}

}  // namespace

OpenCall regular_file_open_call() { return open_regular_file; }

void File::close_quietly(int descriptor) noexcept { ::close(descriptor); }

std::uint64_t File::length() const {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    throw Failure(system_error_reason(path_, "cannot take the file length", errno));
  }
  return static_cast<std::uint64_t>(status.st_size);
}

std::chrono::sys_seconds File::modification_time() const {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    throw Failure(system_error_reason(path_, "cannot take the modification time", errno));
  }
  return std::chrono::sys_seconds(std::chrono::seconds(status.st_mtime));
}

File::Stamp File::stamp() const {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    throw Failure(system_error_reason(path_, "cannot examine", errno));
  }
  constexpr std::int64_t kNanosecondsASecond = 1'000'000'000;
  const auto nanoseconds = [](const timespec& time) {
    return std::int64_t{time.tv_sec} * kNanosecondsASecond + time.tv_nsec;
  };
  return {static_cast<std::uint64_t>(status.st_size), nanoseconds(status.st_mtim),
          nanoseconds(status.st_ctim)};
}

std::optional<std::size_t> File::read_some(std::uint64_t offset, char* bytes,
                                           std::size_t size) const {
  const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
  if (got >= 0) return static_cast<std::size_t>(got);
  if (errno == EINTR) return std::nullopt;
  throw Failure(system_error_reason(path_, "cannot read", errno));
}

std::optional<std::size_t> File::write_some(std::uint64_t offset, const char* bytes,
                                            std::size_t size) {
  const ssize_t put = offset == kAtEnd ? ::write(fd_, bytes, size)
                                       : ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
  if (put >= 0) return static_cast<std::size_t>(put);
  if (errno == EINTR) return std::nullopt;
  throw Failure(system_error_reason(path_, "cannot write", errno));
}

void File::start_writeback(std::uint64_t offset, std::uint64_t size) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size),
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)offset;
  (void)size;
#endif
}

void File::sync() {
  stop_if_asked();
  if (::fsync(fd_) != 0) throw Failure(system_error_reason(path_, "cannot write", errno));
}

void File::close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) {
    throw Failure(system_error_reason(path_, "cannot close", errno));
  }
}

}  // namespace marvol::platform
