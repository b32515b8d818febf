#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/run_lock.h"
#include "platform/run_lock_record.h"

namespace marvol::platform {
namespace {

// How often a lock file that its last holder deleted just as this run opened it is opened again.
constexpr int kOpenTries = 100;
// How long a second run waits for a holder that has just taken the lock to write its record.
constexpr int kRecordTries = 20;
constexpr auto kRecordWait = std::chrono::milliseconds(5);

// The directory as a sysop would recognise it in a log: its full name where it can be had.
std::string shown_name(const std::string& directory) {
  if (!directory.empty()) return directory;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) != nullptr) return buffer;
  return ".";
}

std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

// Locks the whole file, failing at once when another process holds it.
bool try_lock(int fd, const std::string& lock_file) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  throw Failure(system_error_reason(lock_file, "cannot lock against a second run", errno));
}

// The holder that the record of the locked file fd names, waiting a moment for one that has
// only just taken the lock. A record of a process that is gone is a run that died, whose file
// the holder has not yet written over.
std::optional<RunLockHolder> holder_of(int fd) {
  for (int attempt = 0; attempt < kRecordTries; ++attempt) {
    char text[64];
    const ssize_t got = ::pread(fd, text, sizeof text, 0);
    if (got > 0) {
      const auto holder =
          parse_run_lock_record(std::string_view(text, static_cast<std::size_t>(got)));
      if (holder && holder->process_id <= static_cast<std::uint64_t>(INT_MAX) &&
          (::kill(static_cast<pid_t>(holder->process_id), 0) == 0 || errno == EPERM)) {
        return holder;
      }
    }
    std::this_thread::sleep_for(kRecordWait);
  }
  return std::nullopt;
}

// Writes this process's record into the locked file. A record that cannot be written (a full
// disk) costs only the process id in a second run's reason, so it is no failure.
void write_record(int fd) {
  const std::string record = run_lock_record(
      RunLockHolder{static_cast<std::uint64_t>(::getpid()), std::chrono::system_clock::now()});
  if (::pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size())) {
    if (::ftruncate(fd, static_cast<off_t>(record.size())) != 0) return;
  }
}

}  // namespace

RunLock::RunLock(const std::string& directory) : path_(joined(directory, kRunLockFileName)) {
  const std::string directory_shown = shown_name(directory);
  const std::string lock_file = joined(directory_shown, kRunLockFileName);
  const OwnedHandle work_directory(
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!work_directory.valid()) {
    throw Failure(
        system_error_reason("work directory " + directory_shown, "cannot open to lock it", errno));
  }
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    // Never through a link, never blocking on a FIFO, never a terminal taken for the process's.
    OwnedHandle file(::openat(work_directory.descriptor(), kRunLockFileName,
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                              0600));
    if (!file.valid()) refuse_unopened(work_directory.descriptor(), lock_file, errno);
    struct stat opened {};
    if (::fstat(file.descriptor(), &opened) != 0) {
      throw Failure(system_error_reason(lock_file, "cannot examine the run lock", errno));
    }
    if (!S_ISREG(opened.st_mode)) throw Failure(lock_file_not_regular_reason(lock_file));
    if (opened.st_uid != ::geteuid())
      throw Failure(
          lock_file_owner_reason(lock_file, account_of(opened.st_uid), account_of(::geteuid())));
    if (!try_lock(file.descriptor(), lock_file)) {
      throw Failure(held_lock_reason(directory_shown, holder_of(file.descriptor()),
                                     std::chrono::system_clock::now()));
    }
    // The file locked must still be the one of the name: the last holder deletes it while it
    // holds the lock, and a run that opened it just before then locks a file no other run sees.
    struct stat named {};
    if (::fstat(file.descriptor(), &opened) != 0 || opened.st_nlink == 0 ||
        ::fstatat(work_directory.descriptor(), kRunLockFileName, &named, AT_SYMLINK_NOFOLLOW) !=
            0 ||
        !same_file(opened, named)) {
      continue;
    }
    if (opened.st_nlink > 1) {
      throw Failure(lock_file_names_reason(lock_file, opened.st_nlink));
    }
    if ((opened.st_mode & 07777) != 0600) (void)::fchmod(file.descriptor(), 0600);
    write_record(file.descriptor());
    handle_ = std::move(file);
    return;
  }
  throw Failure(lock_file_replaced_reason(lock_file));
}

// The file is deleted while the lock is still held, and only if the name is still this file:
// a run that opened it meanwhile finds, once it has the lock, that the name is gone and makes a
// new one.
RunLock::~RunLock() {
  if (!handle_.valid()) return;
  struct stat mine {};
  struct stat named {};
  if (::fstat(handle_.descriptor(), &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
      same_file(mine, named)) {
    ::unlink(path_.c_str());
  }
}

}  // namespace marvol::platform
