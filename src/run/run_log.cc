/*
 * Builds each line whole from the run's time, a space, the text and a line end, or drops it when
 * no file is open.
 */
#include "run/run_log.h"

#include <utility>

namespace marvol::run {

RunLog::RunLog(const std::string& path, std::string run_time_text)
    : file_(std::in_place, path, platform::OpenMode::kAppend),
      run_time_text_(std::move(run_time_text)) {}

void RunLog::append(std::string_view text) {
  if (!file_) return;
  std::string line = run_time_text_;
  line += ' ';
  line += text;
  line += '\n';
  file_->append(line.data(), line.size());
}

}  // namespace marvol::run
