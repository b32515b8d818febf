#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/host.h"
#include "places/region_table.h"
#include "tally/tally_file.h"
#include "tally/tally_record.h"

namespace marvol::survey {

// What the survey is given.
struct SurveyInputs {
  const Host* host = &host_of(HostKind::kNative);  // whose users file is read
  std::string users_directory;                     // put directly in front of the users file's name
  // The excluded value, or the reason it could not be taken (then the value is not used). It is
  // looked at only when there is a first record to screen: with no users it cannot fail.
  double excluded_value = 0.0;
  std::string excluded_value_failure;
  // Threads that read the users file and tally its users, the calling thread one of them. 0 or
  // 1, or threads that cannot be started, leave the work to the calling thread alone; the tally
  // is the same.
  std::size_t threads = 1;
  AreaCodeTable area_codes = AreaCodeTable::k1996;    // the region table of the run
  CountWidth count_width = CountWidth::kSixteenBits;  // of the counts of the tally records
  // Files the run empties later, besides the tally file: a users file that is one of them
  // (through a link) is refused before anything is emptied.
  std::vector<std::string> other_work_files;
  // Only users whose last call is at this Unix time or later count (hosts that keep it).
  std::optional<std::int64_t> oldest_call;
  HostOptionValues host_options;  // given for the host's own options
  // Levels (native: screening values) whose users are screened besides the excluded value.
  std::vector<std::int64_t> more_excluded_levels;
  // Users of these names (alias, handle) are screened.
  std::vector<std::string> excluded_users;
  // How many warnings about records are kept whole (RecordWarnings::kAll for every one).
  std::size_t warnings_shown = 10;
  // The tally file the survey writes (a check's is in a directory of its own).
  std::string tally_path = kTallyFileName;
};

// Warnings about single records of the users file, in record order: the first kShown (or as
// many as asked) kept whole, the rest only counted, so that a file of bad records costs no
// memory.
class RecordWarnings {
 public:
  static constexpr std::size_t kShown = 10;
  // Every warning kept whole (a check's).
  static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

  explicit RecordWarnings(std::size_t shown = kShown) : limit_(shown) {}

  // One more warning; make_text() gives its text, asked only for one that is kept.
  template <class MakeText>
  void add(MakeText&& make_text) {
    if (shown_.size() < limit_) shown_.push_back(make_text());
    ++total_;
  }
  std::size_t limit() const { return limit_; }

  // More warnings past those shown, only counted.
  void add_unshown(std::uint64_t count) { total_ += count; }

  const std::vector<std::string>& shown() const { return shown_; }
  std::uint64_t total() const { return total_; }

 private:
  std::size_t limit_;
  std::vector<std::string> shown_;
  std::uint64_t total_ = 0;
};

// What a survey did, for the run's summary.
struct SurveySummary {
  std::string users_path;        // the users file, under the name it was found by
  std::string file_warning;      // about the users file itself, or ""
  std::uint64_t users_read = 0;  // users of the users file
  // Of those who are callers with a screening field or level other than the excluded value: the
  // users tallied, those left out because their figures would take a count of their town out of
  // its range, and those whose last call is too old for --since.
  std::uint64_t users_counted = 0;
  std::uint64_t users_left_out = 0;
  std::uint64_t users_not_recent = 0;
  std::uint64_t towns = 0;         // tally records, one per (town, region)
  RecordWarnings record_warnings;  // fields that could not be taken as they stand, users left out
};

// The caller survey: opens the users file and the tally file "CITY.DAT" in the current
// directory, tallies every counted user in record order under the region the table gives his
// area code, and closes both. No record's contents make it fail: see RecordWarnings.
SurveySummary run_survey(const SurveyInputs& inputs);

}  // namespace marvol::survey
