#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/own_links_posix.h"
#include "platform/replacing_file.h"

namespace marvol::platform {
namespace {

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

std::string file_name_of(const std::string& path) { return path.substr(directory_of(path).size()); }

// Removes the temporary files of killed runs: a live run holds a lock on its own, which the
// system releases when the run ends however it ends. Anything else is left alone, and a file that
// cannot be removed stays for a later run.
void remove_left_temporaries(int directory) {
  DIR* listing = nullptr;
  {
    OwnedHandle listing_handle(::dup(directory));
    if (!listing_handle.valid()) return;
    listing = ::fdopendir(listing_handle.get());
    if (listing == nullptr) return;
    listing_handle.release();  // closedir closes it
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> closing(listing, ::closedir);
  ::rewinddir(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (!is_temporary_name(name)) continue;
    const OwnedHandle handle(
        ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!handle.valid()) continue;
    struct stat status {};
    if (::fstat(handle.get(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::flock(handle.get(), LOCK_EX | LOCK_NB) == 0 && name_is(directory, name, handle.get())) {
      ::unlinkat(directory, name.c_str(), 0);
    }
  }
}

// The permission bits as chmod takes them: "0444".
std::string mode_text(mode_t mode) {
  std::string text;
  for (int shift = 9; shift >= 0; shift -= 3) {
    text += static_cast<char>('0' + ((mode >> shift) & 7));
  }
  return text;
}

// The account as chown takes it: its name, or its number when it has none.
std::string chown_name(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry != nullptr ? std::string(entry->pw_name) : std::to_string(uid);
}

// A target the process may not write (error being why). One that its owner may not write
// either was made read-only on purpose and is not replaced behind the sysop's back. One its
// owner may write was left by a run of another account (a test run as root leaves a bulletin
// of root's): in a directory of the process's own the new file is renamed over it as usual,
// since the file itself is never written; elsewhere the reason names its owner and the mend.
void refuse_unless_replaceable(const std::string& target, const std::string& resolved,
                               const struct stat& status, int error) {
  const std::string reason = system_error_reason(target, "cannot open for writing", error);
  if (error != EACCES) throw Failure(reason);
  if ((status.st_mode & S_IWUSR) == 0) {
    throw Failure(target + ": is read-only (mode " + mode_text(status.st_mode & 07777) +
                  "), so it is not replaced; make it writable (chmod u+w " + resolved +
                  ") for marvol to replace it");
  }
  const uid_t running = ::geteuid();
  if (status.st_uid == running) throw Failure(reason);
  struct stat directory {};
  const std::string directory_name = directory_of(resolved);
  if (::stat(directory_name.empty() ? "." : directory_name.c_str(), &directory) == 0 &&
      directory.st_uid == running) {
    return;
  }
  throw Failure(reason + "; it belongs to " + account_of(status.st_uid) + ", and " +
                account_of(running) +
                ", which runs marvol, may not write it (a run as root leaves its files so): give "
                "it to the account that runs marvol (as root: chown " +
                chown_name(running) + " " + resolved + ")");
}

}  // namespace

std::string ReplacingFile::resolve_target(const std::string& target) {
  std::string resolved = follow_own_links(target, "cannot open for writing");
  struct stat status {};
  if (::stat(resolved.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) throw Failure(target + ": is not a regular file");
    if (::access(resolved.c_str(), W_OK) != 0) {
      refuse_unless_replaceable(target, resolved, status, errno);
    }
  }
  return resolved;
}

void remove_left_temporaries_beside(const std::string& path) {
  const OwnedHandle directory =
      open_directory_following_own_links(directory_of(path), path, DirectoryUse::kList);
  if (directory.valid()) remove_left_temporaries(directory.get());
}

OwnedHandle ReplacingFile::open_directory(const std::string& target) const {
  OwnedHandle directory =
      open_directory_following_own_links(directory_, target, DirectoryUse::kList);
  if (!directory.valid()) throw Failure(system_error_reason(target, "cannot create", errno));
  return directory;
}

void ReplacingFile::remove_left_temporaries_here() const {
  remove_left_temporaries(directory_handle_.get());
}

int ReplacingFile::create_temporary(const std::string& name, const std::string&,
                                    const std::string& target) const {
  OwnedHandle handle(::openat(directory_handle_.get(), name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!handle.valid()) {
    if (errno == EEXIST || errno == EINTR) return -1;
    // What could not be made is the new file beside the target, which needs the right to write
    // the directory, not the target itself.
    throw Failure(system_error_reason(
        target,
        "cannot create its new file in " +
            (directory_.empty() ? std::string("the current directory") : directory_),
        errno));
  }
  // Locked at once and checked to be still there: a run cleaning the directory meanwhile may
  // have taken it for a killed run's file. Then it is left to that run, and another name taken.
  if (::flock(handle.get(), LOCK_EX | LOCK_NB) != 0 ||
      !name_is(directory_handle_.get(), name, handle.get())) {
    return -1;
  }
  return handle.release();
}

void ReplacingFile::remove_temporary() noexcept {
  if (file_.descriptor() >= 0 &&
      name_is(directory_handle_.get(), temporary_name_, file_.descriptor())) {
    ::unlinkat(directory_handle_.get(), temporary_name_.c_str(), 0);
  }
}

void ReplacingFile::take_over_target_attributes() {
  const int handle = file_.descriptor();
  const std::string target_name = file_name_of(target_);
  struct stat old {};
  const bool replaces =
      ::fstatat(directory_handle_.get(), target_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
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
}

void ReplacingFile::put_in_place() {
  const int directory = directory_handle_.get();
  if (!name_is(directory, temporary_name_, file_.descriptor())) {
    throw Failure(temporary_path_ + ": replaced by another program while it was written; " +
                  target_ + " is left as it was");
  }
  if (::renameat(directory, temporary_name_.c_str(), directory, file_name_of(target_).c_str()) !=
      0) {
    throw Failure(system_error_reason(target_, "cannot replace", errno));
  }
  committed_ = true;
  // The new name on disk too. The file is in place already, so a directory that cannot be synced
  // (some file systems refuse) is no reason to report the replacement as failed.
  ::fsync(directory);
  file_.close();
}

}  // namespace marvol::platform
