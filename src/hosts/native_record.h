#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/native_record_layout.h"
#include "hosts/user_source.h"

namespace marvol::survey {

// What the survey takes from one user record.
struct UserReading {
  bool counted = false;  // false: the screening field equals the excluded value; nothing else read
  // Fields of a counted user that could not be taken as they stand, each a warning of its own:
  // a telephone field that fails the leading-number rule (its reason; the area code is then 0)
  // and a city field without a NUL (the town is then its first kLongestTown bytes).
  const char* telephone_failure = nullptr;
  bool city_without_end = false;
  float area_code = 0.f;  // the telephone field's value rounded to single precision
  std::string_view town;  // points into the record it was read from
  std::int16_t calls = 0;
  std::int32_t downloads = 0;
  std::int32_t uploads = 0;
  std::int32_t messages = 0;
};

// The reading of one record of kUserRecordLength bytes. The screening field comes first: a user
// whose field equals the excluded value (exact comparison) is skipped without another field read.
// For a counted user no field stops the reading: a telephone field that fails the leading-number
// rule gives area code 0, which no region holds, and a city field without a NUL its first
// kLongestTown bytes; each is noted in the result for a warning.
UserReading read_user_record(const char* record, double excluded_value);

// The warnings for those notes, in the order of the fields: the telephone field's, then the
// city field's.
void note_warnings(const UserReading& reading, SourceUser& user);

// The nearest single-precision number to value, rounding to nearest even as the hardware does,
// and defined for every double (a value beyond the single-precision range gives infinity).
float round_to_single(double value);

}  // namespace marvol::survey
