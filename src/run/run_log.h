#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "run/kept_apart.h"

namespace marvol::run {

// The file of --log: a history of the runs that cron or a scheduled task leaves quiet. Each line
// starts with the run's local date and time ("2026-12-26T04:30:01+01:00 "), so the nights can be
// told apart, and is appended whole in one write, so runs of other directories that share the
// file do not mix their lines. The log is opened only once the run knows its files and has kept
// the log apart from them (KeptApart::refuse_misplaced_log()); lines before that are dropped.
class RunLog {
 public:
  // No log: lines are dropped.
  RunLog() = default;
  // The log at path, not yet opened.
  RunLog(std::string path, std::string run_time_text);

  // Opens the log for appending, creating it if missing, once files holds every file of the run
  // and the log, added to them there, is kept apart from them: a link is followed only where it
  // belongs to the running user or root, never one to nothing, and anything but a regular file is
  // refused. A refusal throws marvol::Failure naming the log. Only the first call of this or
  // open_after_failure() does anything.
  void open(KeptApart& files);
  // After a failure that came before open(): opens the log as open() does, kept apart from the
  // files found by then, but only where it is there already. Before the run knows every file a
  // log at a new name might be the users file that was not found or a bulletin not yet known,
  // which the run must not make. Returns why the log was not opened, or "".
  std::string open_after_failure(KeptApart& files);

  // Appends "TIME text" and a line end; a failure to write throws marvol::Failure naming the file.
  void append(std::string_view text);

 private:
  // Checks the log against files (it is added to them) and opens it; where may_create is false,
  // a log not there is refused.
  void open_kept_apart(KeptApart& files, bool may_create);

  std::string path_;  // "" without a log
  std::string run_time_text_;
  bool tried_ = false;
  std::optional<platform::File> file_;
};

}  // namespace marvol::run
