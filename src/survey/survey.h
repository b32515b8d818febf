#pragma once

#include <cstdint>
#include <string>

#include "survey/region_table.h"

namespace marvol::survey {

// What a survey did, for the run's summary.
struct SurveySummary {
  std::string users_path;  // the users file, under the name it was found by
  bool users_file_found = false;
  std::uint64_t users_read = 0;     // records of the users file
  std::uint64_t users_counted = 0;  // those whose screening field differs from the excluded value
  std::uint64_t towns = 0;          // tally records, one per (town, region)
};

// The caller survey: opens the users file (users_directory + "USERS.DAT") and the tally file
// "CITY.DAT" in the current directory, tallies every counted user under the region regions give
// his area code, and closes both.
SurveySummary run_survey(const std::string& users_directory, const std::string& excluded_value_text,
                         const RegionTable& regions);

}  // namespace marvol::survey
