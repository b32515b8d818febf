/*
 * Runs the generator and decodes the raw records with small readers of its own, so that a mistake
 * in the encoding is not repeated in the check. survey() gathers the records into sums per town
 * and region, leaving out users at the excluded level as marvol does. The tests then look at
 * repeatability, the range of the sums, the spread of regions under both area code tables, and the
 * handling of the output file.
 */
#include "generator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "places/region_table.h"
#include "platform/failure.h"

namespace marvol::tools {
namespace {

// Reads a signed little-endian number of 2 or 4 bytes: 2C 01 gives 300, and FF FF at width 2 gives
// -1. The cast to unsigned char keeps a byte such as FF from spreading its sign over the higher
// bits.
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
std::string region_of_telephone(std::string_view telephone, const survey::RegionTable& table) {
  // "514-555" gives 514. "514 555" runs on to 514555, which is too long, and "(514)" ends before
  // its first digit, so both give no region.
  std::string number;
  for (const char c : telephone) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') {
      if (c == '.') return "";  // a fraction matches no code
      break;
    }
    number += c;
  }
  // This also guards std::stoi below, which throws on an empty string or a number too large for an
  // int.
  if (number.empty() || number.size() > 3) return "";
  return std::string(table.find(static_cast<float>(std::stoi(number))).value_or(""));
}

// Sums of 64 bits, so that a total past 16 bits shows up as too large instead of wrapping.
struct Tally {
  std::int64_t users = 0, calls = 0, messages = 0, uploads = 0, downloads = 0;
};

// towns is keyed by city and region, so one town whose users' telephones give different regions
// has several entries. Users in skipped count in records but are in no town. hash changes only
// when survey() is asked for it.
struct Survey {
  std::map<std::pair<std::string, std::string>, Tally> towns;
  std::uint64_t records = 0;
  std::uint64_t skipped = 0;
  std::uint64_t hash = 1469598103934665603ULL;
};

// The users options make, tallied as marvol would with read_with, or else with the table the
// users were made from.
Survey survey(const Options& options, bool hash = false,
              const survey::RegionTable* read_with = nullptr) {
  Survey result;
  const survey::RegionTable& table =
      read_with != nullptr ? *read_with : survey::region_table(options.area_codes);
  generate_users(options, [&](std::span<const char, kUserRecordLength> record) {
    ++result.records;
    for (const char c : record) {
      // Tested inside the loop, this leaves at the first byte when no hash is wanted. Each step
      // depends on the one before, so the order of the bytes matters as well as their values.
      if (!hash) break;
      result.hash = (result.hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    const char* city = record.data() + kCityOffset;
    // The length is bounded because a full field would have no ending zero; the check below then
    // reports such a record.
    const std::size_t city_length = strnlen(city, kCityLength);
    EXPECT_LT(city_length, kCityLength) << "record " << result.records;
    if (field(record, kScreeningOffset, 2) == options.excluded) {
      ++result.skipped;
      return;
    }
    const char* telephone = record.data() + kTelephoneOffset;
    Tally& tally = result.towns[{std::string(city, city_length),
                                 region_of_telephone({telephone, strnlen(telephone, 31)}, table)}];
    ++tally.users;
    tally.calls += field(record, kUserCallsOffset, 2);
    tally.messages += field(record, kUserMessagesOffset, 4);
    tally.uploads += field(record, kUserUploadsOffset, 4);
    tally.downloads += field(record, kUserDownloadsOffset, 4);
  });
  return result;
}

// Compares hashes over every byte of 3000 records: two runs with one seed must agree, and another
// seed must differ.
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

// 40,000 users in 400 towns are 100 a town on average, yet no sum may pass 32767.
TEST(GeneratorTest, TownSumsStayInsideSixteenBits) {
  Options options;
  // Too many users for a Zipf law in so few towns: the spread flattens, the figures shrink.
  options.users = 40'000;
  options.towns = 400;
  options.excluded = 20;
  const Survey result = survey(options);
  EXPECT_EQ(result.records, 40'000U);
  // The excluded level must take more than 1 and less than 10 percent: between 400 and 4,000
  // users.
  EXPECT_GT(result.skipped, 40'000U / 100);
  EXPECT_LT(result.skipped, 40'000U / 10);
  // At least, not exactly, 400: a town's users without a readable area code form a second entry
  // under the empty region.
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
  // Ten times the average of 100, so flattening the spread must not make the towns equal.
  EXPECT_GT(largest, 1000) << "the largest town stands out";
}

TEST(GeneratorTest, DemoFileLooksLikeARealHostUnderEitherTable) {
  for (const survey::AreaCodeTable table :
       {survey::AreaCodeTable::k1996, survey::AreaCodeTable::kCurrent}) {
    Options options;
    options.area_codes = table;
    const Survey result = survey(options);
    std::size_t unknown_region = 0;
    std::map<std::string, std::int64_t> users_by_region;
    for (const auto& [key, tally] : result.towns) {
      if (key.second.empty()) unknown_region += static_cast<std::size_t>(tally.users);
      users_by_region[key.second] += tally.users;
    }
    // The bounds come to 40 and 400 users.
    EXPECT_GT(unknown_region, 2000U / 50) << "a few telephones give no region";
    EXPECT_LT(unknown_region, 2000U / 5);
    // The empty region is one of the keys, so more than 30 means at least 30 named regions.
    EXPECT_GT(users_by_region.size(), 30U) << "callers from many regions";
  }
}

TEST(GeneratorTest, TheCurrentTableGivesTodaysCodesThatThe1996TableLacks) {
  Options options;
  options.users = 20'000;
  options.towns = 2'000;
  options.area_codes = survey::AreaCodeTable::kCurrent;
  const auto users_without_region = [](const Survey& result) {
    std::int64_t users = 0;
    for (const auto& [key, tally] : result.towns) users += key.second.empty() ? tally.users : 0;
    return users;
  };
  const Survey current = survey(options);
  // The options and seed are unchanged, so these are the same records as in current; only the
  // table that reads them differs.
  const Survey read_as_1996 = survey(options, false, &survey::region_table_1996());
  // Most codes of the current table are newer than 1996: their users lose their region.
  EXPECT_GT(users_without_region(read_as_1996), 3 * users_without_region(current));
  std::set<std::string> regions;
  for (const auto& [key, tally] : current.towns) regions.insert(key.second);
  for (const char* region : {"DC", "PR", "Jamaica", "Yukon/NT/Nunavut", "Nova Scotia/PEI"}) {
    EXPECT_TRUE(regions.contains(region)) << region;
  }
  EXPECT_FALSE(regions.contains("Nova Scotia")) << "902 is Nova Scotia/PEI today";
}

TEST(WriteUsersFileTest, WritesWholeRecordsOrNothing) {
  // The process number in the name keeps test runs at the same time out of each other's files.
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

  // First a path whose parent is missing, then the directory itself as the output. The second must
  // fail without the clean-up of a partial file removing the directory.
  options.output = (directory / "missing" / "USERS.DAT").string();
  EXPECT_THROW(write_users_file(options), Failure);
  options.output = directory.string();
  EXPECT_THROW(write_users_file(options), Failure);
  EXPECT_TRUE(std::filesystem::is_directory(directory));
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace marvol::tools
