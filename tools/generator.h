#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "options.h"
#include "user_record.h"

namespace marvol::tools {

struct GeneratedSummary {
  std::uint64_t users = 0;
  std::uint64_t towns = 0;         // towns with at least one user
  std::uint32_t largest_town = 0;  // users of the largest town
  // For the other hosts' files, what the users written are, so that make-users can say what
  // marvol will count: the callers of a level other than the excluded value, then the rest.
  struct Kinds {
    std::uint64_t callers = 0;   // active or locked, at a level other than the excluded one
    std::uint64_t excluded = 0;  // active or locked, at the excluded level
    std::uint64_t locked = 0;    // of the callers and excluded: locked out, still counted
    std::uint64_t deleted = 0;   // written as deleted
    std::uint64_t inactive = 0;
    std::uint64_t network = 0;      // another board's accounts
    std::uint64_t disabled = 0;     // ENiGMA½'s
    std::uint64_t not_written = 0;  // deleted users a board keeps no row of (ENiGMA½)
  };
  std::optional<Kinds> kinds;
};

using RecordSink = std::function<void(std::span<const char, kUserRecordLength>)>;

// What a file of users with these town sizes holds.
GeneratedSummary summary_of(std::uint64_t users, const std::vector<std::uint32_t>& sizes);

// Makes options.users user records, deterministic from options.seed, and hands each to sink
// in file order. options.output is not used here.
GeneratedSummary generate_users(const Options& options, const RecordSink& sink);

// Writes the users file options.output with large writes; an existing file is replaced only
// with options.force, and is otherwise left untouched. A failure throws marvol::Failure
// naming the file, and no partial file is left.
GeneratedSummary write_users_file(const Options& options);

// Writes options.output from the bytes write hands its sink, in large writes, with the rules of
// write_users_file(); returns what write returns.
using BytesSink = std::function<void(std::string_view)>;
GeneratedSummary write_output_file(const Options& options,
                                   const std::function<GeneratedSummary(const BytesSink&)>& write);

// Refuses to touch an existing options.output without options.force, naming it.
void refuse_existing_output(const Options& options);

}  // namespace marvol::tools
