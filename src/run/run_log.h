#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace marvol::run {

// The file of --log: a history of the runs that cron or a scheduled task leaves quiet. Each line
// starts with the run's local date and time ("2026-12-26T04:30:01+01:00 "), so the nights can be
// told apart, and is appended whole in one write, so runs of other directories that share the
// file do not mix their lines.
class RunLog {
 public:
  // No log: lines are dropped.
  RunLog() = default;
  // Opens path for appending, creating it if missing; anything but a regular file is refused.
  RunLog(const std::string& path, std::string run_time_text);

  // Appends "TIME text" and a line end; a failure to write throws marvol::Failure naming the file.
  void append(std::string_view text);

 private:
  std::optional<platform::File> file_;
  std::string run_time_text_;
};

}  // namespace marvol::run
