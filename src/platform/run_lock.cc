#include "platform/run_lock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/failure.h"
#include "platform/process.h"

namespace marvol::platform {
namespace {

// How often a lock file that its last holder deleted just as this run opened it (or one that
// another program holds open, on Windows) is opened again, a moment apart.
constexpr int kOpenTries = 100;
constexpr auto kOpenWait = std::chrono::milliseconds(1);
// How long a second run waits for a holder that has just taken the lock to write its record.
constexpr int kRecordTries = 20;
constexpr auto kRecordWait = std::chrono::milliseconds(5);

// The lock this process took last and still holds, which confirm_run_lock() confirms.
std::atomic<RunLock*> held_here{nullptr};

}  // namespace

RunLock::RunLock(const std::string& directory)
    : directory_(directory),
      directory_shown_(shown_name(directory)),
      lock_file_(joined(directory_shown_, kRunLockFileName)) {
  open_directory(directory);
  bool in_use = false;
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kOpenWait);
    Opened opened = open_lock_file();
    if (!try_lock(opened.file)) {
      throw Failure(held_lock_reason(directory_shown_, holder_of(opened.file),
                                     std::chrono::system_clock::now()));
    }
    // Open in another program that is no run (one that has only just made the file and not yet
    // locked it shows as a run on the next try).
    in_use = !opened.may_hold;
    if (in_use) continue;
    // The file locked must still be the one of the name: the last holder deletes it while it
    // holds the lock, and a run that opened it just before then locks a file no other run sees.
    const std::optional<Identity> identity = identity_of(opened.file);
    if (!identity || identity_at(kRunLockFileName) != identity) continue;
    if (const std::uint64_t names = names_of(opened.file); names > 1) {
      throw Failure(lock_file_names_reason(lock_file_, names));
    }
    write_record(opened.file, run_lock_record(RunLockHolder{current_process_id(),
                                                            std::chrono::system_clock::now()}));
    file_ = std::move(opened.file);
    identity_ = *identity;
    held_here.store(this);
    return;
  }
  throw Failure(in_use ? lock_file_in_use_reason(lock_file_)
                       : lock_file_replaced_reason(lock_file_));
}

RunLock::~RunLock() {
  if (!file_.valid()) return;
  RunLock* self = this;
  held_here.compare_exchange_strong(self, nullptr);
  let_go();
}

std::optional<RunLockHolder> RunLock::holder_of(const OwnedHandle& file) {
  for (int attempt = 0; attempt < kRecordTries; ++attempt) {
    // A record of a process that is gone is a run that died, whose file the holder has not yet
    // written over.
    const std::optional<RunLockHolder> holder = parse_run_lock_record(read_record(file));
    if (holder && process_exists(holder->process_id)) return holder;
    std::this_thread::sleep_for(kRecordWait);
  }
  return std::nullopt;
}

void RunLock::confirm() const {
  const std::optional<Identity> named = identity_at(kRunLockFileName);
  if (named != identity_) {
    throw Failure(lost_name_reason(lock_file_, "this run held it as its lock", named.has_value()));
  }
  for (const auto& [name, identity] : watched_) {
    const std::optional<Identity> now = identity_at(name);
    if (now != identity) {
      throw Failure(lost_name_reason(name, "this run worked in it", now.has_value()));
    }
  }
}

void RunLock::watch(const std::string& name, int descriptor) {
  const std::optional<Identity> identity = identity_of_descriptor(descriptor);
  if (!identity || identity_at(name) != identity) return;
  std::erase_if(watched_, [&name](const auto& watched) { return watched.first == name; });
  watched_.emplace_back(name, *identity);
}

void confirm_run_lock() {
  if (const RunLock* lock = held_here.load()) lock->confirm();
}

void watch_in_run_lock(const std::string& path, int descriptor) {
  if (RunLock* lock = held_here.load()) lock->watch(path, descriptor);
}

}  // namespace marvol::platform
