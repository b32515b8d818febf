#include "run/kept_apart.h"

#include <utility>

#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::run {
namespace {

// What to do when root may not trust a file or directory that another account may change.
std::string mend_advice(const std::string& path, const char* what) {
  return "; run marvol as the host's account (runuser -u ACCOUNT -- marvol), or give the " +
         std::string(what) + " to root (chown root " + path + "; chmod go-w " + path + ")";
}

void refuse_if_any(const std::string& others, const std::string& path, const std::string& named,
                   const char* what) {
  if (others.empty()) return;
  throw Failure(named + " may be changed by " + others +
                ", and marvol runs as root: that account would choose what root writes" +
                mend_advice(path, what));
}

}  // namespace

void refuse_if_others_may_change(const std::string& path, const std::string& named,
                                 const char* what) {
  refuse_if_any(platform::others_who_may_change(path), path, named, what);
}

void refuse_if_others_may_change(const platform::File& opened, const std::string& named,
                                 const char* what) {
  refuse_if_any(platform::others_who_may_change(opened), opened.path(), named, what);
}

void refuse_if_its_directory_others_may_change(const std::string& file, const std::string& label) {
  const std::string directory = platform::directory_of(file);
  const std::string path = directory.empty() ? "." : directory;
  if (platform::path_kind(path) != platform::PathKind::kDirectory) return;
  refuse_if_others_may_change(path, "the directory " + path + " of " + label, "directory");
}

std::size_t KeptApart::add_output(RunFile output) {
  outputs_.push_back(std::move(output));
  return outputs_.size() - 1;
}

void KeptApart::refuse_misplaced(std::size_t n) const {
  const RunFile& output = outputs_.at(n);
  // A link of another user, or one to nothing, is refused now rather than when it is written.
  platform::follow_own_links(output.path, "cannot open for writing");
  switch (platform::path_kind(output.path)) {
    case platform::PathKind::kDirectory:
      throw Failure(output.label + ": is a directory, not a regular file");
    case platform::PathKind::kOther:
      throw Failure(output.label +
                    ": is not a regular file (it leads to a device such as /dev/stdout, a FIFO "
                    "or a socket); an output is written only to a regular file of its own");
    case platform::PathKind::kMissing:
    case platform::PathKind::kRegularFile:
      break;
  }
  // Renamed over, the file of a cron line's ">> marvol.log" would lose every earlier night.
  if (const auto stream = platform::standard_stream_at(output.path)) {
    throw Failure(output.label + ": is the file of the run's own " + *stream +
                  "; an output is never put in the place of a file a standard stream was given");
  }
  for (const RunFile& input : inputs_) {
    if (platform::same_file(output.path, input.path)) {
      throw Failure(output.label + ": names " + input.description +
                    "; an output never replaces a file the run reads or works in");
    }
  }
  for (std::size_t earlier = 0; earlier < n; ++earlier) {
    if (platform::same_file(output.path, outputs_[earlier].path)) {
      throw Failure(output.label + ": names " + outputs_[earlier].description +
                    "; each output needs a file of its own");
    }
  }
  if (log_ && platform::same_file(output.path, log_->path)) {
    throw Failure(output.label + ": names " + log_->description +
                  "; each output needs a file of its own");
  }
}

void KeptApart::refuse_any_misplaced() const {
  for (std::size_t n = 0; n < outputs_.size(); ++n) refuse_misplaced(n);
}

void KeptApart::refuse_misplaced_log() const {
  if (!log_) return;
  const RunFile& log = *log_;
  const std::string leads_to = platform::follow_own_links(log.path, "cannot open for writing");
  refuse_if_its_directory_others_may_change(log.path, log.label);
  if (platform::directory_of(leads_to) != platform::directory_of(log.path)) {
    refuse_if_its_directory_others_may_change(leads_to, log.label);
  }
  // A directory further up, or one holding a link on the way, is as good as the log's own: its
  // next name swapped for a link of that account's between the look and the open, root would
  // append to a file in any directory.
  if (const auto on_the_way =
          platform::directory_others_may_change_on_the_way(log.path, "cannot open for writing")) {
    refuse_if_any(on_the_way->who, on_the_way->directory,
                  "the directory " + on_the_way->directory + " on the way to " + log.label,
                  "directory");
  }
  for (const RunFile& input : inputs_) {
    if (platform::same_file(log.path, input.path)) {
      throw Failure(log.label + ": names " + input.description +
                    "; the log is never a file the run reads or works in");
    }
  }
  for (const RunFile& output : outputs_) {
    if (platform::same_file(log.path, output.path)) {
      throw Failure(log.label + ": names " + output.description +
                    "; the log needs a file of its own");
    }
  }
}

}  // namespace marvol::run
