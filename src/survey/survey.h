#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "survey/region_table.h"
#include "survey/tally_record.h"

namespace marvol::survey {

// What the survey is given.
struct SurveyInputs {
  std::string users_directory;  // put directly in front of "USERS.DAT"
  // The excluded value, or the reason it could not be taken (then the value is not used). It is
  // looked at only when there is a first record to screen: with no users it cannot fail.
  double excluded_value = 0.0;
  std::string excluded_value_failure;
  // Threads that read and take apart the users file ahead of the tally. 0, or threads that
  // cannot be started, leave the reading to the calling thread; the tally is the same.
  std::size_t readers = 1;
  AreaCodeTable area_codes = AreaCodeTable::k1996;    // the region table of the run
  CountWidth count_width = CountWidth::kSixteenBits;  // of the counts of the tally records
  // Files the run empties later, besides the tally file: a users file that is one of them
  // (through a link) is refused before anything is emptied.
  std::vector<std::string> other_work_files;
};

// What a survey did, for the run's summary.
struct SurveySummary {
  std::string users_path;  // the users file, under the name it was found by
  bool users_file_found = false;
  std::uint64_t users_read = 0;     // records of the users file
  std::uint64_t users_counted = 0;  // those whose screening field differs from the excluded value
  std::uint64_t towns = 0;          // tally records, one per (town, region)
};

// The caller survey: opens the users file and the tally file "CITY.DAT" in the current
// directory, tallies every counted user in record order under the region the table gives his
// area code, and closes both.
SurveySummary run_survey(const SurveyInputs& inputs);

}  // namespace marvol::survey
