#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvol::platform {

// What the run lock file says about the run that holds it, and what a second run says of it.
// The same on every system.

inline constexpr const char* kRunLockFileName = "MARVOL.LCK";

struct RunLockHolder {
  std::uint64_t process_id = 0;
  std::chrono::system_clock::time_point since;  // when it took the lock
};

// The lock file's text: "PROCESS_ID SECONDS_SINCE_1970\n", which a sysop can read too.
std::string run_lock_record(const RunLockHolder& holder);

// The holder a lock file's text names, or nothing when it names none (a run that has only just
// taken the lock and not yet written it, or text that is not a record).
std::optional<RunLockHolder> parse_run_lock_record(std::string_view text);

// "4 s", "2 min 5 s", "3 h 20 min", "2 d 5 h": how long, to the unit that matters; a time
// before zero (a clock set back) is "0 s".
std::string held_for_text(std::chrono::system_clock::duration held);

// The reason of a run that meets the lock of directory_shown, held by holder (nothing when the
// lock file names no holder yet).
std::string held_lock_reason(const std::string& directory_shown,
                             const std::optional<RunLockHolder>& holder,
                             std::chrono::system_clock::time_point now);

// The reasons for what stands at the lock file's name (lock_file, as a reason shows it) and is
// refused, each ending in "; this run touched no file": a link of the kind named, anything but
// a regular file, another account's file (the accounts as
// account_of() names them), a file with other names, and a name that
// keeps leading to another file while the run takes it.
std::string lock_file_link_reason(const std::string& lock_file, std::string_view link_kind);
std::string lock_file_not_regular_reason(const std::string& lock_file);
std::string lock_file_owner_reason(const std::string& lock_file, const std::string& owner,
                                   const std::string& running);
std::string lock_file_names_reason(const std::string& lock_file, std::uint64_t links);
std::string lock_file_replaced_reason(const std::string& lock_file);
// On Windows: a lock file that another program (no run) holds open, keeping it from being written.
std::string lock_file_in_use_reason(const std::string& lock_file);

// The reason of a run whose lock file, or a work file of its own (file, as a reason shows it),
// was deleted or replaced while held_as: a second run may have started meanwhile and changed
// what this run works in, so this run stops.
std::string lost_name_reason(const std::string& file, std::string_view held_as, bool replaced);

}  // namespace marvol::platform
