#include "generator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "area_codes.h"
#include "platform/failure.h"

namespace marvol::tools {
namespace {

std::int64_t field(std::span<const char, kUserRecordLength> record, std::size_t offset,
                   std::size_t width) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) {
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  }
  return width == 2 ? std::int64_t{static_cast<std::int16_t>(bits)}
                    : std::int64_t{static_cast<std::int32_t>(bits)};
}

// The area code of the telephone shapes the generator writes, read as marvol reads numbers:
// blanks inside are passed over, a point starts a fraction, anything else ends the number.
std::string region_of_telephone(std::string_view telephone) {
  std::string number;
  for (const char c : telephone) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') {
      if (c == '.') return "";  // a fraction matches no code
      break;
    }
    number += c;
  }
  if (number.empty() || number.size() > 3) return "";
  return std::string(region_of(std::stoi(number)));
}

struct Tally {
  std::int64_t users = 0, calls = 0, messages = 0, uploads = 0, downloads = 0;
};

struct Survey {
  std::map<std::pair<std::string, std::string>, Tally> towns;
  std::uint64_t records = 0;
  std::uint64_t skipped = 0;
  std::uint64_t hash = 1469598103934665603ULL;
};

Survey survey(const Options& options, bool hash = false) {
  Survey result;
  generate_users(options, [&](std::span<const char, kUserRecordLength> record) {
    ++result.records;
    for (const char c : record) {
      if (!hash) break;
      result.hash = (result.hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    const char* city = record.data() + kCityOffset;
    const std::size_t city_length = strnlen(city, kCityLength);
    EXPECT_LT(city_length, kCityLength) << "record " << result.records;
    if (field(record, kScreeningOffset, 2) == options.excluded) {
      ++result.skipped;
      return;
    }
    const char* telephone = record.data() + kTelephoneOffset;
    Tally& tally = result.towns[{std::string(city, city_length),
                                 region_of_telephone({telephone, strnlen(telephone, 31)})}];
    ++tally.users;
    tally.calls += field(record, kUserCallsOffset, 2);
    tally.messages += field(record, kUserMessagesOffset, 4);
    tally.uploads += field(record, kUserUploadsOffset, 4);
    tally.downloads += field(record, kUserDownloadsOffset, 4);
  });
  return result;
}

TEST(GeneratorTest, IsDeterministicFromTheSeed) {
  Options options;
  options.users = 3000;
  const Survey first = survey(options, true);
  const Survey again = survey(options, true);
  options.seed = 2;
  const Survey other = survey(options, true);
  EXPECT_EQ(first.records, 3000U);
  EXPECT_EQ(first.hash, again.hash);
  EXPECT_NE(first.hash, other.hash);
}

TEST(GeneratorTest, TownSumsStayInsideSixteenBits) {
  Options options;
  // Too many users for a Zipf law in so few towns: the spread flattens, the figures shrink.
  options.users = 40'000;
  options.towns = 400;
  options.excluded = 20;
  const Survey result = survey(options);
  EXPECT_EQ(result.records, 40'000U);
  EXPECT_GT(result.skipped, 40'000U / 100);
  EXPECT_LT(result.skipped, 40'000U / 10);
  EXPECT_GE(result.towns.size(), 400U);
  std::int64_t largest = 0;
  for (const auto& [key, tally] : result.towns) {
    largest = std::max(largest, tally.users);
    for (const std::int64_t sum :
         {tally.users, tally.calls, tally.messages, tally.uploads, tally.downloads}) {
      EXPECT_GE(sum, 0) << key.first;
      EXPECT_LE(sum, std::numeric_limits<std::int16_t>::max()) << key.first << ", " << key.second;
    }
    EXPECT_LE(key.first.size() + key.second.size(), 30U) << key.first;
  }
  EXPECT_GT(largest, 1000) << "the largest town stands out";
}

TEST(GeneratorTest, DemoFileLooksLikeARealHost) {
  const Survey result = survey(Options{});
  std::size_t unknown_region = 0;
  std::map<std::string, std::int64_t> users_by_region;
  for (const auto& [key, tally] : result.towns) {
    if (key.second.empty()) unknown_region += static_cast<std::size_t>(tally.users);
    users_by_region[key.second] += tally.users;
  }
  EXPECT_GT(unknown_region, 2000U / 50) << "a few telephones give no region";
  EXPECT_LT(unknown_region, 2000U / 5);
  EXPECT_GT(users_by_region.size(), 30U) << "callers from many regions";
}

TEST(WriteUsersFileTest, WritesWholeRecordsOrNothing) {
  const auto directory =
      std::filesystem::temp_directory_path() / ("make_users_test." + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  Options options;
  options.users = 20'000;  // more than one buffer
  options.output = (directory / "USERS.DAT").string();
  const GeneratedSummary summary = write_users_file(options);
  EXPECT_EQ(summary.users, 20'000U);
  EXPECT_EQ(summary.towns, 150U);
  EXPECT_EQ(std::filesystem::file_size(options.output), 20'000U * kUserRecordLength);

  options.output = (directory / "missing" / "USERS.DAT").string();
  EXPECT_THROW(write_users_file(options), Failure);
  options.output = directory.string();
  EXPECT_THROW(write_users_file(options), Failure);
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace marvol::tools
