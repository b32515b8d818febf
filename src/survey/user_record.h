#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "survey/user_record_layout.h"

namespace marvol::survey {

// Why a user record cannot be read.
enum class UserFailure : std::uint8_t { kNone, kTelephone, kCity };

// What the survey takes from one user record.
struct UserReading {
  UserFailure failure = UserFailure::kNone;  // then nothing below is set
  const char* telephone_failure = nullptr;   // the leading-number rule's reason, for kTelephone
  bool counted = false;                      // false: the screening field equals the excluded value
  float area_code = 0.f;  // the telephone field's value rounded to single precision, always set
  // The rest is set for a counted user only. town points into the record it was read from.
  std::string_view town;
  std::int16_t calls = 0;
  std::int32_t downloads = 0;
  std::int32_t uploads = 0;
  std::int32_t messages = 0;
};

// The reading of one record of kUserRecordLength bytes: the area code first (a telephone field
// that fails the leading-number rule is a failure even for a skipped user), then the screening
// field against the excluded value (exact comparison), then for a counted user the town text
// and the figures. A failure is returned in the result, so that a reader working ahead of the
// tally can leave it for the tally to raise when that record's turn comes.
UserReading read_user_record(const char* record, double excluded_value);

// The reason for a failed reading, naming file_name and record_number.
std::string user_failure_reason(const UserReading& user, std::string_view file_name,
                                std::uint64_t record_number);

// The nearest single-precision number to value, rounding to nearest even as the hardware does,
// and defined for every double (a value beyond the single-precision range gives infinity).
float round_to_single(double value);

}  // namespace marvol::survey
