/*
 * Finds the directory entry that matches a path's last part when only the case of its letters
 * differs. dos_name() first tries the exact name and scans the directory only when that is
 * missing, while names_in_any_case() always scans, so the exact name can be among its results.
 * Both split the path in the same way and share entries_in_any_case() for the scan.
 */
#include "platform/dos_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace marvol::platform {
namespace {

// Only a to z change, whatever the locale; bytes above 0x7F must match exactly.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

// A name from a directory as it appears in a reason; Failure makes its bytes safe to print.
std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// The entries of the directory (a path ending in its separator, "" for the current one) whose
// names equal wanted in any case, sorted: none when it is missing; one that cannot be read throws.
std::vector<std::string> entries_in_any_case(const std::string& directory,
                                             std::string_view wanted) {
  // opendir("") fails with ENOENT, which would pass for a missing directory below, so the current
  // one is named as ".".
  const std::string listed = directory.empty() ? "." : directory;
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(listed.c_str()), ::closedir);
  if (!entries) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw Failure(system_error_reason(
        listed, "cannot read the directory to look for " + std::string(wanted) + " in any case",
        errno));
  }
  std::vector<std::string> matches;
  for (;;) {
    // readdir() returns null both at the end and on an error, and only errno tells them apart, so
    // it is cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(entries.get());
    if (entry == nullptr) {
      if (errno != 0) {
        throw Failure(system_error_reason(listed, "cannot read the directory", errno));
      }
      break;
    }
    if (equal_ignoring_case(entry->d_name, wanted)) matches.emplace_back(entry->d_name);
  }
  // readdir() gives entries in no set order; sorting keeps the results and the failure text the
  // same from run to run.
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace

std::vector<std::string> names_in_any_case(const std::string& path) {
  const std::string directory = directory_of(path);
  const std::string_view wanted = std::string_view(path).substr(directory.size());
  // A path that ends in its separator has no last part to look for.
  if (wanted.empty()) return {};
  return entries_in_any_case(directory, wanted);
}

std::string dos_name(const std::string& path) {
  struct stat status {};
  // lstat() does not follow links, so a dangling one counts as present. An error other than ENOENT
  // also returns path, leaving the caller's open to meet it.
  if (::lstat(path.c_str(), &status) == 0 || (errno != ENOENT)) return path;

  const std::string directory = directory_of(path);
  const std::string_view wanted = std::string_view(path).substr(directory.size());
  if (wanted.empty()) return path;

  const std::vector<std::string> matches = entries_in_any_case(directory, wanted);
  if (matches.empty()) return path;
  // For "data/USERS.DAT" with an entry "users.dat", this gives "data/users.dat": the directory
  // part keeps its spelling.
  if (matches.size() == 1) return directory + matches.front();

  std::string names;
  for (const std::string& match : matches) {
    if (!names.empty()) names += ", ";
    names += quoted(match);
  }
  throw Failure(path + ": not found under that name, and " + std::to_string(matches.size()) +
                " names in its directory differ from it only in case: " + names +
                "; rename or remove all but one");
}

}  // namespace marvol::platform
