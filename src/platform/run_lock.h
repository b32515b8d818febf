#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/owned_handle.h"
#include "platform/run_lock_record.h"

namespace marvol::platform {

// One run at a time in a work directory: a lock on a file of the run's own there, "MARVOL.LCK"
// (kRunLockFileName), held for the life of the object and released by the system however the
// process ends, so a lock file left by a run that died is simply taken over. Only the running
// account can take it: the file is its own, readable by it alone, and never reached through a
// link. It holds the holder's process id and the time it took the lock, which a second run
// names; the holder deletes it when it lets go.
//
// A directory whose lock another run holds, a lock file that is a link, not a regular file,
// another account's or one with other names, or one that cannot be made, throws
// marvol::Failure at once, before anything else in the directory is touched.
//
// A lock on a file is only as good as its name: a run that finds no file at the name (a clean-up
// job deleted it, a sysop took it for a stale lock) makes a new one and takes that, while the
// first run goes on. So the holder checks, with confirm(), that the name is still its file and
// that the work files it has made (File tells it of each as it makes it) are still the ones it
// made, between its steps and before any output is put in place (ReplacingFile::commit() asks
// confirm_run_lock()): a run whose lock was
// taken from it stops through the error exit instead of reporting a tally that another run may
// have touched. On Windows the holder keeps others from deleting or renaming the file at all.
//
// The work directory's names are looked up through the directory the process holds (the current
// one, or one held open), so a directory renamed under the run keeps its lock and its work files:
// the run works in the current directory, and opens its work files by names relative to it.
class RunLock {
 public:
  // directory "" is the current directory.
  explicit RunLock(const std::string& directory);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Throws the reason when the lock file's name no longer leads to the file locked, or a watched
  // work file's name no longer to the file it was.
  void confirm() const;
  // A work file this run has just made, open as descriptor, stays the file at name (relative to
  // the work directory) while the run uses it: confirm() checks it. A name that does not lead
  // there from the work directory is not watched.
  void watch(const std::string& name, int descriptor);

 private:
  // A file as the system tells one from another: its volume and its number there.
  struct Identity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Opened {
    OwnedHandle file;
    // False where the file is open in another process that keeps others from writing it
    // (Windows): the handle then only reads it, to find who holds it.
    bool may_hold = true;
  };

  // Each system's calls; the order of the steps, the retries and the reasons are written once
  // above them (run_lock.cc).
  //
  // The directory as a sysop recognises it in a reason, and a name in it.
  static std::string shown_name(const std::string& directory);
  static std::string joined(const std::string& directory, const std::string& name);
  // Holds the work directory open where the system lets its names be used through a handle.
  void open_directory(const std::string& directory);
  int directory_descriptor() const;  // POSIX only
  // The lock file opened or made, never through a link; refuses what is not the run's own file.
  Opened open_lock_file() const;
  // Takes the lock on file without waiting: false when another process holds it.
  bool try_lock(const OwnedHandle& file) const;
  static std::string read_record(const OwnedHandle& file);
  // Writes record over the file's contents; a record that cannot be written (a full disk) costs
  // only the process id in a second run's reason, so it is no failure.
  static void write_record(const OwnedHandle& file, const std::string& record);
  static bool process_exists(std::uint64_t process_id);
  // What the open file is, or nothing once it is deleted (or being deleted); and how many names
  // it has.
  static std::optional<Identity> identity_of(const OwnedHandle& file);
  static std::optional<Identity> identity_of_descriptor(int descriptor);
  static std::uint64_t names_of(const OwnedHandle& file);
  // What a name in the work directory leads to, never through a link: nothing when it leads
  // nowhere.
  std::optional<Identity> identity_at(const std::string& name) const;
  // Lets go of the lock file as the holder (see the systems' files).
  void let_go() noexcept;

  // The holder the record of the locked file names, waiting a moment for one that has only just
  // taken the lock.
  static std::optional<RunLockHolder> holder_of(const OwnedHandle& file);

  std::string directory_;         // as given: "" is the current directory
  std::string directory_shown_;   // as a reason shows it
  std::string lock_file_;         // the lock file's name as a reason shows it
  OwnedHandle directory_handle_;  // POSIX only: the work directory, open unless it is the current
  OwnedHandle file_;              // the lock file, open and locked
  Identity identity_;             // of file_
  std::vector<std::pair<std::string, Identity>> watched_;
};

// Throws the reason when a run lock this process holds has lost its name or a watched file
// (RunLock::confirm()); does nothing while it holds none. Called before an output is put in
// place.
void confirm_run_lock();

// A work file just made at path, open as descriptor (File, on the thread that holds the lock):
// a run lock this process holds watches it from now on (RunLock::watch()), so that a run finds
// out when a second run has made its own in its place.
void watch_in_run_lock(const std::string& path, int descriptor);

}  // namespace marvol::platform
