/*
 * Decodes one raw user record into a UserReading, then turns the notes in that reading into
 * warnings on a SourceUser. The screening field decides first whether the rest is decoded. The
 * town stays a view into the record's bytes, so the record must outlive the reading.
 */
#include "hosts/native_record.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "hosts/field_readers.h"
#include "places/leading_number.h"
#include "platform/failure.h"

namespace marvol::survey {

float round_to_single(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  // Converting a double beyond the float range is undefined in C++, so only values within it are
  // cast. A NaN fails this test and the midpoint test too, and comes out as positive infinity.
  if (std::fabs(value) <= kLargest) return static_cast<float>(value);
  // Past the largest float, values below the midpoint to the next power of two (2^128 - 2^103)
  // round down to it; from the midpoint on (a tie goes to the even 2^128) they overflow.
  const float largest = std::numeric_limits<float>::max();
  const float infinity = std::numeric_limits<float>::infinity();
  const double midpoint = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  const float magnitude = std::fabs(value) < midpoint ? largest : infinity;
  return value < 0 ? -magnitude : magnitude;
}

UserReading read_user_record(const char* bytes, double excluded_value) {
  UserReading user;
  if (static_cast<double>(read_int16_le(bytes + kScreeningOffset)) == excluded_value) return user;
  user.counted = true;

  const LeadingNumber telephone =
      read_leading_number(std::string_view(bytes + kTelephoneOffset, kTelephoneLength));
  user.telephone_failure = telephone.failure;
  user.area_code = round_to_single(telephone.value);  // 0 for a failure

  const char* city = bytes + kCityOffset;
  // The search stops at the field's 31 bytes, so a missing NUL never leads into the fields after
  // it.
  const void* end = std::memchr(city, 0, kCityLength);
  user.city_without_end = end == nullptr;
  user.town = std::string_view(
      city, end == nullptr ? kLongestTown
                           : static_cast<std::size_t>(static_cast<const char*>(end) - city));
  user.calls = read_int16_le(bytes + kUserCallsOffset);
  user.downloads = read_int32_le(bytes + kUserDownloadsOffset);
  user.uploads = read_int32_le(bytes + kUserUploadsOffset);
  user.messages = read_int32_le(bytes + kUserMessagesOffset);
  return user;
}

void note_warnings(const UserReading& reading, SourceUser& user) {
  // Static because the SourceUser keeps only a pointer to this text.
  static const std::string city = "city field has no end (" + std::to_string(kCityLength) +
                                  " bytes without a NUL); its first " +
                                  std::to_string(kLongestTown) + " taken as the town";
  std::size_t n = 0;
  user.warnings[0] = user.warnings[1] = nullptr;
  user.warning_detail = reading.telephone_failure;
  if (reading.telephone_failure != nullptr) {
    user.warnings[n++] = "telephone field: %s; area code 0 taken, so no region";
  }
  // Takes slot 0 when the telephone was fine, slot 1 otherwise.
  if (reading.city_without_end) user.warnings[n] = city.c_str();
}

}  // namespace marvol::survey
