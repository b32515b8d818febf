#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "options.h"
#include "user_record.h"

namespace marvol::tools {

struct GeneratedSummary {
  std::uint64_t users = 0;
  std::uint64_t towns = 0;         // towns with at least one user
  std::uint32_t largest_town = 0;  // users of the largest town
};

using RecordSink = std::function<void(std::span<const char, kUserRecordLength>)>;

// Makes options.users user records, deterministic from options.seed, and hands each to sink
// in file order. options.output is not used here.
GeneratedSummary generate_users(const Options& options, const RecordSink& sink);

// Writes the users file options.output with large writes; an existing file is replaced only
// with options.force, and is otherwise left untouched. A failure throws marvol::Failure
// naming the file, and no partial file is left.
GeneratedSummary write_users_file(const Options& options);

}  // namespace marvol::tools
