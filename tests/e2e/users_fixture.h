#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace marvol::e2e {

// The fields of one host user record that marvol reads; every other byte of the 1024 is zero.
struct UserFields {
  std::string city;       // up to 31 bytes, NUL-padded; 31 non-NUL bytes make a field without end
  std::string telephone;  // up to 31 bytes, NUL-padded
  std::int16_t screening = 10;
  std::int16_t calls = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t messages = 0;
};

inline constexpr std::size_t kUserRecordLength = 1024;

// One 1024-byte user record with the fields at their offsets, least significant byte first.
std::string user_record(const UserFields& user);

// The records of users, one after the other.
std::string users_file(const std::vector<UserFields>& users);

// "Town 0", "Town 1", ...: one user of each town, all counted (excluded value 0, screening 10),
// in region NC.
std::string users_of_towns(int towns);

}  // namespace marvol::e2e
