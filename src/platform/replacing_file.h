#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/owned_handle.h"

namespace marvol::platform {

// Every temporary file a replacement writes starts with this, followed by six letters or digits:
// a short name, so any legal name of the file it replaces works, and one that a later run
// recognises in that directory when a killed run left it behind.
inline constexpr std::string_view kTemporaryPrefix = ".marvol-";
inline constexpr std::size_t kTemporarySuffixLength = 6;

// Whether a name in a directory (no directory part) is one a replacement gives its temporary file.
inline bool is_temporary_name(std::string_view file_name) {
  if (file_name.size() != kTemporaryPrefix.size() + kTemporarySuffixLength ||
      !file_name.starts_with(kTemporaryPrefix)) {
    return false;
  }
  for (const char c : file_name.substr(kTemporaryPrefix.size())) {
    const bool letter_or_digit =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) return false;
  }
  return true;
}

// Removes from the directory of path the temporary files that replacements of killed runs left
// there (see ReplacingFile); a directory that cannot be read is left alone.
void remove_left_temporaries_beside(const std::string& path);

// A file that replaces another only when complete. The new contents go to a temporary file
// created exclusively in the target's directory (readable by the owner alone while it is
// written). commit() gives it, through its open descriptor and never by name, the permission bits
// of the file it replaces without set-ID and sticky bits, and that file's owner and group where
// the process may set them (root may; others may set a group they belong to); a new target gets
// 0666 less the umask. It then makes the file safe on disk, renames it over the target and syncs
// the directory. Destroyed without a commit, it removes the temporary file and the target stays as
// it was.
//
// A target made read-only (its owner may not write it either) is refused at once, as is one
// the process may not write for another reason. One of another account that only its owner may
// write (what a run as root leaves) is replaced where its directory is the process's own, since
// the file itself is never written; elsewhere the reason names its owner and the chown that
// mends it. A target that is a symbolic
// link has the file it points to replaced, provided the link belongs to the process's own user or
// to root; a link of another user, or one to nothing, is refused, and so is a directory on the
// way that is a link of another user (follow_own_links()). On Windows a link is followed
// whoever made it: there is no root and no owner by number to compare, and making a link takes a
// privilege only administrators hold unless Developer Mode is on. Starting a replacement removes
// the temporary files that killed runs left in the directory; one still being written by a live
// run is recognised by its lock and left alone.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& target);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The temporary file, open for writing from its start.
  File& file() { return file_; }
  // Everything must have been written to file() before. A process whose run lock has lost its
  // name (confirm_run_lock()) fails here, leaving the target as it was.
  void commit();

  const std::string& target() const { return target_; }
  const std::string& temporary_path() const { return temporary_path_; }

 private:
  // Each system's calls; the names, the retries, the order of the steps and the reasons they share
  // are written once above them (replacing_file.cc).
  //
  // The target with a link followed; refuses a directory, a read-only file, a file it may not
  // replace, a link it may not follow.
  static std::string resolve_target(const std::string& target);
  // The directory, held open where the system lets its names be used through a handle.
  OwnedHandle open_directory(const std::string& target) const;
  void remove_left_temporaries_here() const;
  // Creates name exclusively, locked as a live run's: its descriptor, or -1 when the name is taken.
  int create_temporary(const std::string& name, const std::string& path,
                       const std::string& target) const;
  void remove_temporary() noexcept;
  // Gives the temporary file what the sysop set on the file it replaces.
  void take_over_target_attributes();
  // Renames the temporary file over the target; sets committed_ once it is there.
  void put_in_place();

  std::string target_;            // the file replaced: a link followed
  std::string directory_;         // its directory, "" for the current one
  OwnedHandle directory_handle_;  // POSIX only: directory_ open
  std::string temporary_name_;
  std::string temporary_path_;
  File file_;
  bool committed_ = false;
};

}  // namespace marvol::platform
