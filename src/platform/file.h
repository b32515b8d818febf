#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace marvol::platform {

// How a file is opened. Every mode refuses anything but a regular file (a directory, a FIFO, a
// device), so a wrong name fails at once instead of hanging the run.
enum class OpenMode {
  kRead,            // must exist; reading only
  kReadWriteKeep,   // created empty if missing; an existing file keeps its contents
  kReadWriteEmpty,  // created if missing, emptied if present
  kWriteEmpty,      // created if missing, emptied if present; writing only
  kWriteNew,        // created; anything already at the name (a dangling link too) is a failure
  kAppend,          // created if missing, kept if present; written only through append()
};

// Whether a symbolic link at the name is followed. The run's own work files are opened with
// kRefuse: a link in their place (whoever put it there) is refused, never followed, so its
// target is neither read, nor created, nor emptied; so is a file that has other names (hard
// links), which emptying would destroy. On POSIX a work file that an emptying mode opens is made
// anew rather than emptied: the earlier file at the name is deleted and a new one created, so a
// run that still has the earlier one open (one whose lock was deleted under it) never writes into
// this run's (on Windows the lock cannot be deleted). A work file so made is watched by the run
// lock the process holds (see run_lock.h). The files a run reads from others (the users
// file, MARVOL.CFG) are opened with kFollowOwn: a link is followed only where every link on the way
// belongs to the process's own user or to root (see follow_own_links()), and a link put in the
// place of the file found meanwhile is refused. On Windows kFollowOwn is kFollow (see there).
enum class Links { kFollow, kRefuse, kFollowOwn };

// An open file descriptor with 64-bit positioned reads and writes. Every failure throws
// marvol::Failure naming the file. Closing (explicitly or on destruction) keeps what was written.
class File {
 public:
  File(const std::string& path, OpenMode mode, Links links = Links::kFollow);
  // Takes over a descriptor already open on a regular file at path.
  File(std::string path, int descriptor) : path_(std::move(path)), fd_(descriptor) {}
  // No file: only for a member that is given one later.
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const std::string& path() const { return path_; }
  std::uint64_t length() const;
  // When the file's contents last changed.
  std::chrono::sys_seconds modification_time() const;
  // What tells the file's contents now from any later contents: its length and when it was
  // last written and its status last changed, as finely as the system keeps them.
  struct Stamp {
    std::uint64_t length = 0;
    std::int64_t written = 0;
    std::int64_t changed = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  Stamp stamp() const;

  // Reads up to size bytes at offset; returns how many were read (fewer only at the end).
  std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t size) const;
  // Writes all size bytes at offset.
  void write_at(std::uint64_t offset, const void* buffer, std::size_t size);
  // Writes all size bytes at the end of a file opened with OpenMode::kAppend, wherever others
  // who append to it at the same time have put its end: each call's bytes stay together.
  void append(const void* buffer, std::size_t size);
  void sync();
  // Asks the system to start writing size bytes from offset to the disk now, without waiting
  // for it, so that a later sync() has less left to wait for. Only a hint: it changes nothing
  // the file holds, and where the system has no such call it does nothing.
  void start_writeback(std::uint64_t offset, std::uint64_t size);
  void close();

  int descriptor() const { return fd_; }

 private:
  // Where write_some() puts its bytes for append(): at the file's end, wherever that is.
  static constexpr std::uint64_t kAtEnd = ~std::uint64_t{0};

  // One system call of read_at(), write_at() and append(), the part each system writes: how many
  // bytes it moved (read_some() gives 0 only at the end of the file), or nothing when a signal
  // came before any moved. A failure throws.
  std::optional<std::size_t> read_some(std::uint64_t offset, char* bytes, std::size_t size) const;
  std::optional<std::size_t> write_some(std::uint64_t offset, const char* bytes, std::size_t size);
  // Writes all size bytes at offset (kAtEnd: at the end), piece by piece.
  void write_all(std::uint64_t offset, const void* buffer, std::size_t size);
  // Gives the descriptor back to the system, ignoring any failure (the destructor's close).
  static void close_quietly(int descriptor) noexcept;

  std::string path_;
  int fd_ = -1;
};

// The reasons File gives for a file it refuses, the same on every system: each follows the path.
inline constexpr const char* kLinkRefusedReason =
    ": is a symbolic link; a work file is never followed";
inline constexpr const char* kDirectoryReason = ": is a directory, not a file";
inline constexpr const char* kFifoReason = ": is a FIFO, not a regular file";
inline constexpr const char* kDeviceReason = ": is a device, not a regular file";
inline constexpr const char* kSocketReason = ": is a socket, not a regular file";
inline constexpr const char* kHardLinksReason =
    ": has other names (hard links); a work file is never shared";

// Why what stands at path, a link there not followed, is no regular file ("PATH: is a FIFO, not
// a regular file", "PATH: is a symbolic link, not a regular file"), or "" when a regular file or
// nothing stands there: for the files a library opens by name beside one it was given (SQLite's
// "-wal" and "-shm"), which File never opens.
std::string not_regular_file_reason(const std::string& path);

// The system's open(2) as a library that opens files by name itself may be given it in place of
// its own (SQLite's xSetSystemCall("open")): it never waits on a FIFO or a device, and whatever
// it opened that is neither a regular file nor a directory (nor /dev/urandom, the one device
// SQLite opens by name for its random bytes) is closed again and fails with ENXIO, so that such a
// file put in the place of one the library uses, even after it was looked at, fails the open
// instead of hanging the run. Descriptors 0 to 2 are always open in a run (see
// prepare_process()), so the library never needs the null device, which this refuses too. Null
// where the system has no such call (Windows).
using OpenCall = int (*)(const char* path, int flags, int mode);
OpenCall regular_file_open_call();

// "PATH: WHAT: strerror(errno)", the reason a system call failure gives.
std::string system_error_reason(const std::string& path, const std::string& what, int error);

}  // namespace marvol::platform
