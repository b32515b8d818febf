#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/run_lock.h"
#include "platform/run_lock_record.h"

// The lock is flock(2) on the lock file. Not on the work directory itself: any account that may
// read the directory could take that lock and stop every run, and on NFS flock(2) becomes a
// byte-range lock, which a directory (never open for writing) cannot take.
namespace marvol::platform {
namespace {

// Why the lock file could not be opened or made: a link, another account's file, or the
// system's reason.
[[noreturn]] void refuse_unopened(int directory, const std::string& lock_file, int error) {
  if (error == ELOOP) {
    throw Failure(lock_file_link_reason(lock_file, "a symbolic link"));
  }
  if (error == EISDIR) throw Failure(lock_file_not_regular_reason(lock_file));
  struct stat named {};
  if ((error == EACCES || error == EPERM) &&
      ::fstatat(directory, kRunLockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_uid != ::geteuid()) {
    throw Failure(
        lock_file_owner_reason(lock_file, account_of(named.st_uid), account_of(::geteuid())));
  }
  throw Failure(system_error_reason(lock_file, "cannot open or create the run lock", error));
}

}  // namespace

std::string RunLock::shown_name(const std::string& directory) {
  if (!directory.empty()) return directory;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) != nullptr) return buffer;
  return ".";
}

std::string RunLock::joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The current directory is one already: the process holds it, and a rename leaves it the same.
// Another is held open, at the cost of a descriptor the run does not spend.
int RunLock::directory_descriptor() const {
  return directory_handle_.valid() ? directory_handle_.get() : AT_FDCWD;
}

void RunLock::open_directory(const std::string& directory) {
  if (directory.empty()) return;
  directory_handle_.reset(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory_handle_.valid()) {
    throw Failure(
        system_error_reason("work directory " + directory_shown_, "cannot open to lock it", errno));
  }
}

RunLock::Opened RunLock::open_lock_file() const {
  const int directory = directory_descriptor();
  // Never through a link, never blocking on a FIFO, never a terminal taken for the process's.
  OwnedHandle file(::openat(directory, kRunLockFileName,
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            0600));
  if (!file.valid()) refuse_unopened(directory, lock_file_, errno);
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) {
    throw Failure(system_error_reason(lock_file_, "cannot examine the run lock", errno));
  }
  if (!S_ISREG(opened.st_mode)) throw Failure(lock_file_not_regular_reason(lock_file_));
  if (opened.st_uid != ::geteuid()) {
    throw Failure(
        lock_file_owner_reason(lock_file_, account_of(opened.st_uid), account_of(::geteuid())));
  }
  return Opened{std::move(file)};
}

bool RunLock::try_lock(const OwnedHandle& file) const {
  int result = 0;
  do {
    result = ::flock(file.get(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  throw Failure(system_error_reason(lock_file_, "cannot lock against a second run", errno));
}

std::string RunLock::read_record(const OwnedHandle& file) {
  char text[64];
  const ssize_t got = ::pread(file.get(), text, sizeof text, 0);
  return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
}

void RunLock::write_record(const OwnedHandle& file, const std::string& record) {
  // Readable by the owner alone, also a file a run of an earlier version left.
  struct stat status {};
  if (::fstat(file.get(), &status) == 0 && (status.st_mode & 07777) != 0600) {
    (void)::fchmod(file.get(), 0600);
  }
  if (::pwrite(file.get(), record.data(), record.size(), 0) ==
      static_cast<ssize_t>(record.size())) {
    if (::ftruncate(file.get(), static_cast<off_t>(record.size())) != 0) return;
  }
}

bool RunLock::process_exists(std::uint64_t process_id) {
  return process_id <= static_cast<std::uint64_t>(INT_MAX) &&
         (::kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM);
}

std::optional<RunLock::Identity> RunLock::identity_of(const OwnedHandle& file) {
  return identity_of_descriptor(file.get());
}

std::optional<RunLock::Identity> RunLock::identity_of_descriptor(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || status.st_nlink == 0) return std::nullopt;
  return Identity{static_cast<std::uint64_t>(status.st_dev),
                  static_cast<std::uint64_t>(status.st_ino)};
}

std::uint64_t RunLock::names_of(const OwnedHandle& file) {
  struct stat status {};
  return ::fstat(file.get(), &status) == 0 ? static_cast<std::uint64_t>(status.st_nlink) : 0;
}

std::optional<RunLock::Identity> RunLock::identity_at(const std::string& name) const {
  struct stat status {};
  if (::fstatat(directory_descriptor(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return Identity{static_cast<std::uint64_t>(status.st_dev),
                  static_cast<std::uint64_t>(status.st_ino)};
}

// The file is deleted while the lock is still held, and only if the name is still this file:
// a run that opened it meanwhile finds, once it has the lock, that the name is gone and makes a
// new one.
void RunLock::let_go() noexcept {
  if (identity_at(kRunLockFileName) == identity_) {
    ::unlinkat(directory_descriptor(), kRunLockFileName, 0);
  }
}

}  // namespace marvol::platform
