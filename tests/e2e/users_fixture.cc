/*
 * Builds user files in memory for the tests: each record starts as zero bytes, gets its fields
 * written over them at fixed offsets, and is appended to the others without header or separator.
 */
#include "users_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace marvol::e2e {
namespace {

void put_text(std::string& record, std::size_t offset, const std::string& text) {
  // Checked before copying, since a longer text would run into the bytes after its field.
  if (text.size() > 31) throw std::invalid_argument("a user text field holds at most 31 bytes");
  std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

void put_little_endian(std::string& record, std::size_t offset, std::uint32_t bits,
                       std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    // Shifting makes the order independent of the machine: 0x0102 in width 2 is stored as 02 01.
    record[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
}

}  // namespace

std::string user_record(const UserFields& user) {
  std::string record(kUserRecordLength, '\0');
  put_text(record, 220, user.city);
  put_text(record, 324, user.telephone);
  put_little_endian(record, 408, static_cast<std::uint16_t>(user.screening), 2);
  put_little_endian(record, 410, static_cast<std::uint16_t>(user.calls), 2);
  put_little_endian(record, 432, static_cast<std::uint32_t>(user.uploads), 4);
  put_little_endian(record, 436, static_cast<std::uint32_t>(user.downloads), 4);
  put_little_endian(record, 448, static_cast<std::uint32_t>(user.messages), 4);
  return record;
}

std::string users_file(const std::vector<UserFields>& users) {
  std::string bytes;
  // The third user's city thus starts at byte 2 * 1024 + 220 = 2268.
  for (const auto& user : users) bytes += user_record(user);
  return bytes;
}

std::string users_of_towns(int towns) {
  std::vector<UserFields> users;
  // A negative count would become a huge size here, and reserve would throw std::length_error.
  users.reserve(static_cast<std::size_t>(towns));
  for (int i = 0; i < towns; ++i) {
    users.push_back({.city = "Town " + std::to_string(i), .telephone = "919-555-0100"});
  }
  return users_file(users);
}

}  // namespace marvol::e2e
