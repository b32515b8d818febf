#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "tally/place_index.h"
#include "tally/place_tallies.h"
#include "tally/tally_record.h"

namespace marvol::survey {

inline constexpr const char* kTallyFileName = "CITY.DAT";

// The tally file: one 128-byte record per distinct (town, region) pair, in order of first
// appearance. Opening creates the file or empties one left by an earlier run, so no user is
// ever counted twice.
//
// The tally is kept in memory and written to the file with ordinary writes when it is closed or
// destroyed, so after a failure the file holds exactly the users tallied before it, and no other
// program can disturb the run by changing the file meanwhile. A pair's record is found through
// an index from pair to place number; since the tally starts empty and no pair gets two records,
// this finds what a search of the records in order would find.
//
// The tally may be divided into parts by the hash of the places, each part for one thread of the
// survey: the users of each place still go to one part, in record order, and the records of
// all parts are written in the order of the record numbers of their first users, as one pass
// over the users file would have made them.
class TallyFile {
 public:
  // With CountWidth::kWide the records are wide (see tally_record.h) and the limits of the
  // counts are those of 64 bits, for the sums of every town and of all towns together.
  explicit TallyFile(const std::string& path = kTallyFileName,
                     CountWidth width = CountWidth::kSixteenBits);
  ~TallyFile();
  TallyFile(const TallyFile&) = delete;
  TallyFile& operator=(const TallyFile&) = delete;

  const std::string& path() const { return file_.path(); }
  std::uint64_t record_count() const;

  // Adds one user, the next in record order, to the first part: see PlaceTallies::add(). town
  // holds at most kLongestTown bytes and region at most kLongestRegion, neither a NUL.
  bool add(std::string_view town, std::string_view region, std::int64_t calls,
           std::int64_t downloads, std::int64_t uploads, std::int64_t messages) {
    return add_to_place(places().id_of(PlaceKey(town, region)), calls, downloads, uploads,
                        messages);
  }
  // The same in two steps, in the first part.
  PlaceIndex& places() { return parts_.front()->places(); }
  bool add_to_place(std::uint32_t place, std::int64_t calls, std::int64_t downloads,
                    std::int64_t uploads, std::int64_t messages) {
    return parts_.front()->add(place, {calls, downloads, uploads, messages}, ++users_added_);
  }
  std::string left_out_reason(std::uint32_t place, std::int64_t calls, std::int64_t downloads,
                              std::int64_t uploads, std::int64_t messages) const {
    return parts_.front()->left_out_reason(place, {calls, downloads, uploads, messages});
  }

  // Starts the tally again, empty, in parts parts (at least 1; 1 when made). With more than one,
  // users are numbered below 2^32 (a higher number is a failure), and the limits of 64 bits of
  // wide counts are kept for the towns of each part together, which binds no tally of fewer than
  // 2^32 users: their figures, each of 32 bits, cannot reach them.
  void divide(std::size_t parts);
  std::size_t parts() const { return parts_.size(); }
  PlaceTallies& part(std::size_t i) { return *parts_[i]; }
  // The part that tallies the place of hash.
  static std::size_t part_of(std::uint32_t hash, std::size_t parts) {
    return static_cast<std::size_t>((std::uint64_t{hash} * parts) >> 32);
  }

  // Writes the records to the file and closes it; a failure to write is a failure.
  void close();

 private:
  void write_records();

  platform::File file_;
  const CountWidth width_;
  std::vector<std::unique_ptr<PlaceTallies>> parts_;
  std::uint64_t users_added_ = 0;  // by add_to_place(), numbering its users
  bool written_ = false;
};

}  // namespace marvol::survey
