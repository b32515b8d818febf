#include "platform/file_system.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <optional>
#include <utility>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/own_links_posix.h"
#include "platform/path_names.h"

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

// What the link at path holds; a relative target is taken from the link's directory.
std::string link_target(const std::string& path, const std::string& named,
                        const std::string& what) {
  std::string next(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), next.data(), next.size());
  if (length < 0) throw Failure(system_error_reason(named, what, errno));
  next.resize(static_cast<std::size_t>(length));
  return next;
}

}  // namespace

namespace {

// follow_own_links(), telling look_up(directory, entry) of every name it looks up: the directory
// it is looked up in ("" for the current one) and what stands there, not followed (nullptr when
// nothing does).
template <typename LookUp>
std::string walk_own_links(const std::string& path, const std::string& what, LookUp&& look_up) {
  // The path is walked name by name, every directory on the way as well as the last name: a
  // link of the host's account in place of a directory would choose the file as surely as one
  // in place of the file. `walked` is what has been walked, with no link in it (ending in a
  // separator unless empty); `ahead` the names still to walk, a link's target put in front.
  std::string walked = path.starts_with('/') ? "/" : "";
  std::deque<std::string> ahead = path_names(path);
  bool followed = false;       // a link was followed
  std::string last_name_link;  // the last link followed in the place of the last name
  for (int links = 0; !ahead.empty();) {
    const std::string name = std::move(ahead.front());
    ahead.pop_front();
    const std::string at = walked + name;
    const bool last_name = ahead.empty();
    struct stat link {};
    const bool there = ::lstat(at.c_str(), &link) == 0;
    look_up(walked, there ? &link : nullptr);
    if (!there) {
      // Nothing there: no further link to check, and opening the file reports it.
      if (last_name_link.empty()) return path;
      const int error = errno;
      // A link the system resolves itself, with a text that names no file ("pipe:[1234]" of
      // /proc/self/fd/1, where /dev/stdout leads): what it leads to is found by the system.
      struct stat status {};
      if (::stat(last_name_link.c_str(), &status) == 0) return last_name_link;
      if (error != ENOENT && error != ENOTDIR)
        throw Failure(system_error_reason(path, what, error));
      throw Failure(path + ": " + what + ": it is a symbolic link to nothing");
    }
    if (!S_ISLNK(link.st_mode)) {
      walked = at + (last_name ? "" : "/");
      continue;
    }
    if (link.st_uid != ::geteuid() && link.st_uid != 0) {
      const char* const how = !last_name ? ": leads through " : !followed ? nullptr : ": leads to ";
      throw Failure(path + (how == nullptr ? ": is" : how + at + ",") +
                    " a symbolic link of another user (uid " + std::to_string(link.st_uid) +
                    "); it is not followed");
    }
    if (links++ == kMostLinks) {
      throw Failure(path + ": " + what + ": too many levels of symbolic links");
    }
    const std::string target = link_target(at, path, what);
    followed = true;
    if (last_name) last_name_link = at;
    if (target.starts_with('/')) walked = "/";
    std::deque<std::string> names = path_names(target);
    ahead.insert(ahead.begin(), names.begin(), names.end());
  }
  // Links along the directories alone leave the name as it was: the system follows the same
  // ones, each checked above.
  if (last_name_link.empty()) return path;
  char* real = ::realpath(walked.c_str(), nullptr);
  if (real == nullptr) throw Failure(system_error_reason(path, what, errno));
  std::string resolved = real;
  std::free(real);
  return resolved;
}

}  // namespace

std::string follow_own_links(const std::string& path, const std::string& what) {
  return walk_own_links(path, what, [](const std::string&, const struct stat*) {});
}

OwnedHandle open_directory_following_own_links(const std::string& directory,
                                               const std::string& target, DirectoryUse use) {
  // Each directory on the way only looked up in, as the system does, which needs the right to
  // search it, not to read it (a home directory of mode 0711).
  constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  const bool absolute = directory.starts_with('/');
  OwnedHandle at(::open(absolute ? "/" : ".", kDirectoryFlags));
  std::string walked = absolute ? "/" : "";
  std::deque<std::string> ahead = path_names(directory);
  for (int links = 0; at.valid() && !ahead.empty();) {
    const std::string name = std::move(ahead.front());
    ahead.pop_front();
    OwnedHandle next(::openat(at.get(), name.c_str(), kDirectoryFlags | O_NOFOLLOW));
    if (next.valid()) {
      at = std::move(next);
      walked += name + "/";
      continue;
    }
    const int error = errno;
    if (error != ELOOP && error != ENOTDIR) return OwnedHandle();
    // The name itself, opened without following it, so that its owner and its text are of one
    // link.
    const OwnedHandle link(::openat(at.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!link.valid() || ::fstat(link.get(), &status) != 0) {
      errno = error;
      return OwnedHandle();
    }
    // A directory again (swapped back meanwhile): opened as such on the next turn.
    if (S_ISDIR(status.st_mode) && links++ < kMostLinks) {
      ahead.push_front(name);
      continue;
    }
    if (!S_ISLNK(status.st_mode)) {
      errno = error;
      return OwnedHandle();
    }
    if (status.st_uid != ::geteuid() && status.st_uid != 0) {
      throw Failure(target + ": leads through " + walked + name +
                    ", a symbolic link of another user (uid " + std::to_string(status.st_uid) +
                    "); it is not followed");
    }
    char text[PATH_MAX];
    const ssize_t length = ::readlinkat(link.get(), "", text, sizeof text);
    if (length < 0) return OwnedHandle();
    if (++links > kMostLinks) {
      errno = ELOOP;
      return OwnedHandle();
    }
    const std::string link_text(text, static_cast<std::size_t>(length));
    if (link_text.starts_with('/')) {
      at.reset(::open("/", kDirectoryFlags));
      walked = "/";
    }
    std::deque<std::string> names = path_names(link_text);
    ahead.insert(ahead.begin(), names.begin(), names.end());
  }
  if (!at.valid() || use == DirectoryUse::kOpenIn) return at;
  return OwnedHandle(::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::optional<std::string> standard_stream_at(const std::string& path) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return std::nullopt;
  constexpr const char* kStreams[] = {"standard input", "standard output", "standard error"};
  for (int descriptor = 0; descriptor < 3; ++descriptor) {
    struct stat stream {};
    if (::fstat(descriptor, &stream) == 0 && stream.st_dev == named.st_dev &&
        stream.st_ino == named.st_ino) {
      return kStreams[descriptor];
    }
  }
  return std::nullopt;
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

std::optional<std::string> owner_name(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  const passwd* entry = ::getpwuid(status.st_uid);
  if (entry == nullptr) return std::nullopt;
  return std::string(entry->pw_name);
}

namespace {

std::string others_who_may_change(const struct stat& status) {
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

}  // namespace

std::string others_who_may_change(const std::string& path) {
  if (::geteuid() != 0) return "";
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    throw Failure(system_error_reason(path, "cannot examine", errno));
  }
  return others_who_may_change(status);
}

std::string others_who_may_change(const File& file) {
  if (::geteuid() != 0) return "";
  struct stat status {};
  if (::fstat(file.descriptor(), &status) != 0) {
    throw Failure(system_error_reason(file.path(), "cannot examine", errno));
  }
  return others_who_may_change(status);
}

std::optional<ChangeableDirectory> directory_others_may_change_on_the_way(const std::string& path,
                                                                          const std::string& what) {
  if (::geteuid() != 0) return std::nullopt;
  std::optional<ChangeableDirectory> found;
  walk_own_links(path, what, [&found](const std::string& directory, const struct stat* entry) {
    if (found) return;
    const std::string shown = directory.empty() ? "." : directory;
    struct stat status {};
    if (::stat(shown.c_str(), &status) != 0) {
      throw Failure(system_error_reason(shown, "cannot examine", errno));
    }
    // In a sticky directory (/tmp) only a name's owner may rename or delete it.
    const bool kept_by_sticky_bit = (status.st_mode & S_ISVTX) != 0 && entry != nullptr &&
                                    (entry->st_uid == 0 || entry->st_uid == ::geteuid());
    if (kept_by_sticky_bit) return;
    if (std::string who = others_who_may_change(status); !who.empty()) {
      found = ChangeableDirectory{shown, std::move(who)};
    }
  });
  return found;
}

void delete_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) throw Failure(system_error_reason(path, "cannot delete", errno));
}

}  // namespace marvol::platform
