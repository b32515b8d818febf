#include "platform/file_system.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/failure.h"
#include "platform/file.h"

namespace marvol::platform {

PathKind path_kind(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // Only a name that is not there is missing. Any other error (no search permission on a
    // directory, a loop of links, an input/output error) leaves it unknown whether the file
    // exists, and taking it as missing would let a run succeed on nothing.
    if (errno == ENOENT || errno == ENOTDIR) return PathKind::kMissing;
    throw Failure(system_error_reason(path, "cannot examine", errno));
  }
  if (S_ISREG(status.st_mode)) return PathKind::kRegularFile;
  if (S_ISDIR(status.st_mode)) return PathKind::kDirectory;
  return PathKind::kOther;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

namespace {

std::optional<std::pair<dev_t, ino_t>> identity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto file_a = identity(a);
  if (file_a && file_a == identity(b)) return true;
  // Neither need exist yet: the same last name in the same directory.
  const std::string directory_a = directory_of(a);
  const std::string directory_b = directory_of(b);
  if (a.substr(directory_a.size()) != b.substr(directory_b.size())) return false;
  const auto place_a = identity(directory_a.empty() ? "." : directory_a);
  return place_a && place_a == identity(directory_b.empty() ? "." : directory_b);
}

namespace {

constexpr int kMostLinks = 40;  // as many as the system itself follows in one name

// The file a link at path points to, a relative target taken from the link's directory.
std::string link_target(const std::string& path, const std::string& named,
                        const std::string& what) {
  std::string next(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), next.data(), next.size());
  if (length < 0) throw Failure(system_error_reason(named, what, errno));
  next.resize(static_cast<std::size_t>(length));
  return next.starts_with('/') ? next : directory_of(path) + next;
}

}  // namespace

std::string follow_own_links(const std::string& path, const std::string& what) {
  std::string resolved = path;
  std::string previous;  // the last link followed
  // Every link on the way is checked, not only the first: a link of the sysop's that leads to
  // one in a directory the host's account may write would hand that account the choice of file.
  for (int links = 0;; ++links) {
    struct stat link {};
    if (::lstat(resolved.c_str(), &link) != 0) {
      if (links == 0) return path;
      const int error = errno;
      // A link the system resolves itself, with a text that names no file ("pipe:[1234]" of
      // /proc/self/fd/1, where /dev/stdout leads): what it leads to is found by the system.
      struct stat status {};
      if (::stat(previous.c_str(), &status) == 0) return previous;
      if (error != ENOENT && error != ENOTDIR)
        throw Failure(system_error_reason(path, what, error));
      throw Failure(path + ": " + what + ": it is a symbolic link to nothing");
    }
    if (!S_ISLNK(link.st_mode)) break;
    if (link.st_uid != ::geteuid() && link.st_uid != 0) {
      throw Failure(path + (links == 0 ? ": is" : ": leads to " + resolved + ",") +
                    " a symbolic link of another user (uid " + std::to_string(link.st_uid) +
                    "); it is not followed");
    }
    if (links == kMostLinks) {
      throw Failure(path + ": " + what + ": too many levels of symbolic links");
    }
    previous = resolved;
    resolved = link_target(resolved, path, what);
  }
  if (resolved == path) return path;
  char* real = ::realpath(resolved.c_str(), nullptr);
  if (real == nullptr) throw Failure(system_error_reason(path, what, errno));
  resolved = real;
  std::free(real);
  return resolved;
}

std::optional<std::string> dangling_link_target(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
  if (::stat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR)) {
    return std::nullopt;
  }
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return target;
}

std::string account_of(unsigned uid) {
  std::string account = "uid " + std::to_string(uid);
  if (const passwd* entry = ::getpwuid(static_cast<uid_t>(uid)); entry != nullptr) {
    account += " (" + std::string(entry->pw_name) + ")";
  }
  return account;
}

std::string others_who_may_change(const std::string& path) {
  if (::geteuid() != 0) return "";
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    throw Failure(system_error_reason(path, "cannot examine", errno));
  }
  std::string who;
  const auto add = [&who](const std::string& more) { who += (who.empty() ? "" : ", ") + more; };
  if (status.st_uid != 0) add(account_of(status.st_uid) + ", its owner");
  if ((status.st_mode & S_IWGRP) != 0) {
    const group* entry = ::getgrgid(status.st_gid);
    add("the members of its group " +
        (entry != nullptr ? std::string(entry->gr_name) : std::to_string(status.st_gid)));
  }
  if ((status.st_mode & S_IWOTH) != 0) add("every account");
  return who;
}

void delete_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) throw Failure(system_error_reason(path, "cannot delete", errno));
}

}  // namespace marvol::platform
