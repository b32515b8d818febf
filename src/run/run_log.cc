/*
 * Opens the log at most once, by whichever of open() and open_after_failure() comes first, and
 * drops lines while no file is open.
 */
#include "run/run_log.h"

#include <utility>

#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::run {

RunLog::RunLog(std::string path, std::string run_time_text)
    : path_(std::move(path)), run_time_text_(std::move(run_time_text)) {}

void RunLog::open(KeptApart& files) {
  if (path_.empty() || tried_) return;
  // Set before the attempt, so a refusal uses up the one try and open_after_failure() does not
  // repeat it.
  tried_ = true;
  open_kept_apart(files, true);
}

std::string RunLog::open_after_failure(KeptApart& files) {
  if (path_.empty() || tried_) return "";
  tried_ = true;
  try {
    open_kept_apart(files, false);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

void RunLog::open_kept_apart(KeptApart& files, bool may_create) {
  // Goes first, since the check below does nothing without a log, and stays in files for the later
  // checks of the outputs.
  files.set_log({path_, "--log " + path_, "the log of --log " + path_});
  files.refuse_misplaced_log();
  if (!may_create && platform::path_kind(path_) == platform::PathKind::kMissing) {
    throw Failure(path_ +
                  ": is not there yet, and a log is made only once the run knows every file it "
                  "reads and writes");
  }
  file_.emplace(path_, platform::OpenMode::kAppend, platform::Links::kFollowOwn);
}

void RunLog::append(std::string_view text) {
  if (!file_) return;
  std::string line = run_time_text_;
  line += ' ';
  line += text;
  line += '\n';
  file_->append(line.data(), line.size());
}

}  // namespace marvol::run
