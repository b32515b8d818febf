/*
 * Checks each output path by the kind of file it leads to, then by its identity against every
 * input and every output added before it. The number add_output() returns is the index
 * refuse_misplaced() takes, so outputs are numbered in the order they are added.
 */
#include "run/kept_apart.h"

#include <utility>

#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::run {

std::size_t KeptApart::add_output(RunFile output) {
  outputs_.push_back(std::move(output));
  return outputs_.size() - 1;
}

void KeptApart::refuse_misplaced(std::size_t n) const {
  // at() throws std::out_of_range for a number add_output() never returned.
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
  for (const RunFile& input : inputs_) {
    if (platform::same_file(output.path, input.path)) {
      throw Failure(output.label + ": names " + input.description +
                    "; an output never replaces a file the run reads or works in");
    }
  }
  // Output 2 is held against 0 and 1 only, so a clash is reported once, under the later output's
  // label.
  for (std::size_t earlier = 0; earlier < n; ++earlier) {
    if (platform::same_file(output.path, outputs_[earlier].path)) {
      throw Failure(output.label + ": names " + outputs_[earlier].description +
                    "; each output needs a file of its own");
    }
  }
}

void KeptApart::refuse_any_misplaced() const {
  for (std::size_t n = 0; n < outputs_.size(); ++n) refuse_misplaced(n);
}

}  // namespace marvol::run
