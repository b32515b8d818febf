#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/replacing_file.h"

namespace marvol::platform {
namespace {

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kCreateTries = 100;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in the directory is, right now, the file open at handle (not a link or another
// file put in its place).
bool name_is(int directory, const std::string& name, int handle) {
  struct stat by_name {};
  struct stat opened {};
  return ::fstatat(directory, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(handle, &opened) == 0 && same_file(by_name, opened);
}

std::string resolve_target(const std::string& target) {
  const std::string resolved = follow_own_links(target, "cannot open for writing");
  struct stat status {};
  if (::stat(resolved.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) throw Failure(target + ": is not a regular file");
    // A file the sysop made read-only is not replaced behind their back.
    if (::access(resolved.c_str(), W_OK) != 0) {
      throw Failure(system_error_reason(target, "cannot open for writing", errno));
    }
  }
  return resolved;
}

std::string file_name_of(const std::string& path) { return path.substr(directory_of(path).size()); }

std::string random_temporary_name() {
  static std::mt19937_64 generator{std::random_device{}() ^
                                   (static_cast<std::uint64_t>(::getpid()) << 32)};
  std::string name(kTemporaryPrefix);
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kNameLetters - 2);
  for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) name += kNameLetters[letter(generator)];
  return name;
}

// Removes the temporary files of killed runs: a live run holds a lock on its own, which the
// system releases when the run ends however it ends. Anything else is left alone, and a file that
// cannot be removed stays for a later run.
void remove_left_temporaries(int directory) {
  const int listing_handle = ::dup(directory);
  if (listing_handle < 0) return;
  DIR* listing = ::fdopendir(listing_handle);
  if (listing == nullptr) {
    ::close(listing_handle);
    return;
  }
  ::rewinddir(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (!is_temporary_name(name)) continue;
    const int handle =
        ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) continue;
    struct stat status {};
    if (::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) &&
        ::flock(handle, LOCK_EX | LOCK_NB) == 0 && name_is(directory, name, handle)) {
      ::unlinkat(directory, name.c_str(), 0);
    }
    ::close(handle);
  }
  ::closedir(listing);
}

}  // namespace

void remove_left_temporaries_beside(const std::string& path) {
  const std::string directory = directory_of(path);
  const int handle =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  remove_left_temporaries(handle);
  ::close(handle);
}

ReplacingFile::ReplacingFile(const std::string& target)
    : target_(resolve_target(target)), directory_(directory_of(target_)) {
  directory_handle_ =
      ::open(directory_.empty() ? "." : directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_handle_ < 0) throw Failure(system_error_reason(target, "cannot create", errno));
  remove_left_temporaries(directory_handle_);
  for (int attempt = 0; attempt < kCreateTries; ++attempt) {
    std::string name = random_temporary_name();
    const int handle = ::openat(directory_handle_, name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      const int error = errno;
      ::close(directory_handle_);
      throw Failure(system_error_reason(target, "cannot create", error));
    }
    // Locked at once and checked to be still there: a run cleaning the directory meanwhile may
    // have taken it for a killed run's file. Then it is left to that run, and another name taken.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0 || !name_is(directory_handle_, name, handle)) {
      ::close(handle);
      continue;
    }
    temporary_name_ = std::move(name);
    temporary_path_ = directory_ + temporary_name_;
    // Reasons name the file being replaced, which is what the sysop knows.
    file_ = File(target_ + " (written as " + temporary_name_ + ")", handle);
    return;
  }
  ::close(directory_handle_);
  throw Failure(target + ": cannot create: no free temporary name in its directory");
}

ReplacingFile::~ReplacingFile() {
  if (!committed_ && file_.descriptor() >= 0 &&
      name_is(directory_handle_, temporary_name_, file_.descriptor())) {
    ::unlinkat(directory_handle_, temporary_name_.c_str(), 0);
  }
  if (directory_handle_ >= 0) ::close(directory_handle_);
}

void ReplacingFile::commit() {
  const int handle = file_.descriptor();
  const std::string target_name = file_name_of(target_);
  struct stat old {};
  const bool replaces =
      ::fstatat(directory_handle_, target_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replaces && !S_ISREG(old.st_mode)) throw Failure(target_ + ": is not a regular file");
  mode_t mode = 0;
  if (replaces) {
    // Owner first: a change of owner may clear permission bits.
    if (::fchown(handle, old.st_uid, old.st_gid) != 0 && errno == EPERM) {
      // Not root: the group alone, if the process belongs to it; else the process's own.
      if (::fchown(handle, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The file stays the process's own: still readable as its permission bits say.
      }
    }
    mode = old.st_mode & 0777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(handle, mode) != 0) {
    throw Failure(system_error_reason(file_.path(), "cannot set permissions", errno));
  }
  file_.sync();
  // The last moment a stop leaves the old file in place.
  stop_if_asked();
  if (!name_is(directory_handle_, temporary_name_, handle)) {
    throw Failure(temporary_path_ + ": replaced by another program while it was written; " +
                  target_ + " is left as it was");
  }
  if (::renameat(directory_handle_, temporary_name_.c_str(), directory_handle_,
                 target_name.c_str()) != 0) {
    throw Failure(system_error_reason(target_, "cannot replace", errno));
  }
  committed_ = true;
  // The new name on disk too. The file is in place already, so a directory that cannot be synced
  // (some file systems refuse) is no reason to report the replacement as failed.
  ::fsync(directory_handle_);
  file_.close();
}

}  // namespace marvol::platform
