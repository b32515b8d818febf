/*
 * Converts a lock holder to the one-line text of the lock file and back, and words the reasons
 * with which a refused or stopped run fails. The functions work on their arguments alone: they
 * open no file and read no clock, so the caller passes in the text read and the current time. A
 * run that gets the lock stores what run_lock_record() returns; a second run parses that text and
 * hands the holder, or nothing, to held_lock_reason(). Writer and parser share one format and must
 * change together.
 */
#include "platform/run_lock_record.h"

#include <charconv>

namespace marvol::platform {
namespace {

// Ends the reasons for a run refused at the start. lost_name_reason() leaves it out, since that
// run has already been working in the directory.
constexpr const char* kTouchedNothing = "; this run touched no file";

// The number at the start of text, which it then leaves behind.
template <typename Number>
std::optional<Number> take_number(std::string_view& text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // A number too large for its type is an error here too, and text then stays as it was. A minus
  // sign is accepted for the signed seconds but not for the unsigned process id.
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

}  // namespace

// The closing newline shows that the record is whole: without it, a time cut short would pass as a
// smaller number.
std::string run_lock_record(const RunLockHolder& holder) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(holder.since.time_since_epoch()).count();
  return std::to_string(holder.process_id) + " " + std::to_string(seconds) + "\n";
}

// Text after the newline is ignored, because write_record() cuts off a longer old record only
// after writing the new one, and a reader may come in between.
std::optional<RunLockHolder> parse_run_lock_record(std::string_view text) {
  const auto process_id = take_number<std::uint64_t>(text);
  // Zero names no process, and on POSIX kill() would take it for the caller's own process group,
  // so it would seem to be alive.
  if (!process_id || *process_id == 0 || !text.starts_with(' ')) return std::nullopt;
  text.remove_prefix(1);
  const auto seconds = take_number<std::int64_t>(text);
  // Past what the clock can hold in its own ticks, the text is no time this program wrote.
  constexpr std::int64_t kLatest =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max())
          .count() -
      1;
  // Checked before the conversion below, which multiplies seconds into clock ticks and could
  // overflow.
  if (!seconds || *seconds < -kLatest || *seconds > kLatest || !text.starts_with('\n')) {
    return std::nullopt;
  }
  return RunLockHolder{*process_id,
                       std::chrono::system_clock::time_point(std::chrono::seconds(*seconds))};
}

std::string held_for_text(std::chrono::system_clock::duration held) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(held).count();
  if (seconds <= 0) return "0 s";
  const auto in_units = [](std::int64_t big, const char* big_unit, std::int64_t small,
                           const char* small_unit) {
    std::string text = std::to_string(big) + " " + big_unit;
    // 120 seconds gives "2 min", without "0 s".
    if (small != 0) text += " " + std::to_string(small) + " " + small_unit;
    return text;
  };
  constexpr std::int64_t kMinute = 60, kHour = 60 * kMinute, kDay = 24 * kHour;
  if (seconds < kMinute) return std::to_string(seconds) + " s";
  if (seconds < kHour) return in_units(seconds / kMinute, "min", seconds % kMinute, "s");
  if (seconds < kDay) return in_units(seconds / kHour, "h", seconds % kHour / kMinute, "min");
  // Smaller units are dropped, not rounded: 190800 s is 2 days and 18000 s over, so "2 d 5 h", and
  // 86459 s is just "1 d".
  return in_units(seconds / kDay, "d", seconds % kDay / kHour, "h");
}

std::string held_lock_reason(const std::string& directory_shown,
                             const std::optional<RunLockHolder>& holder,
                             std::chrono::system_clock::time_point now) {
  std::string reason = "work directory " + directory_shown + ": another run holds it";
  if (holder) {
    reason += ": process " + std::to_string(holder->process_id) + ", for " +
              held_for_text(now - holder->since);
  } else {
    reason += ", one that has only just started";
  }
  return reason + " (an overlapping scheduled run, or one stopped or hung?)" + kTouchedNothing;
}

std::string lock_file_link_reason(const std::string& lock_file, std::string_view link_kind) {
  return lock_file + ": is " + std::string(link_kind) +
         ": refused, since the run lock is a file of the run's own and never followed (delete "
         "the link; what it points at stays as it is)" +
         kTouchedNothing;
}

std::string lock_file_not_regular_reason(const std::string& lock_file) {
  return lock_file +
         ": is not a regular file: refused, since the run lock is a file of the run's own "
         "(delete what is there)" +
         kTouchedNothing;
}

std::string lock_file_owner_reason(const std::string& lock_file, const std::string& owner,
                                   const std::string& running) {
  return lock_file + ": belongs to " + owner + ", not to " + running +
         ", which runs marvol: refused, since another account would then hold this run's lock "
         "(delete it once no run of that account is going on)" +
         kTouchedNothing;
}

// links includes the lock file's own name, so 2 means one other name.
std::string lock_file_names_reason(const std::string& lock_file, std::uint64_t links) {
  return lock_file + ": has other names (" + std::to_string(links) +
         " links): refused, since writing it would change the file behind them (delete it)" +
         kTouchedNothing;
}

std::string lock_file_replaced_reason(const std::string& lock_file) {
  return lock_file + ": is replaced again and again while this run takes it" + kTouchedNothing;
}

std::string lock_file_in_use_reason(const std::string& lock_file) {
  return lock_file +
         ": is held open by another program, which keeps this run from taking its lock (close "
         "that program)" +
         kTouchedNothing;
}

// held_as is a clause that must read on after "while", such as "this run worked in it".
std::string lost_name_reason(const std::string& file, std::string_view held_as, bool replaced) {
  return file + ": was " + (replaced ? "replaced by another file" : "deleted") + " while " +
         std::string(held_as) +
         ", so a second run may have started and changed the work files under it: this run "
         "stops and puts nothing more in place (leave MARVOL.LCK and the work files alone "
         "while a run is going on)";
}

}  // namespace marvol::platform
