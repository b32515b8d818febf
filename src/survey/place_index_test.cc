#include "survey/place_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace marvol::survey {
namespace {

std::string bytes_text(const PlaceKey::Bytes& bytes) {
  return std::string(bytes.data(), bytes.size());
}

TEST(PlaceKey, PadsBothTextsAndKeepsAFaultForTextsNoRecordHolds) {
  const PlaceKey key("Oakdale", "NC");
  EXPECT_EQ(key.fault, PlaceKey::Fault::kNone);
  EXPECT_EQ(bytes_text(key.bytes),
            "Oakdale" + std::string(24, '\0') + "NC" + std::string(15, '\0'));
  // "Oak" + "dale" is no other pair's bytes: each text has its own field.
  EXPECT_NE(bytes_text(PlaceKey("Oak", "daleNC").bytes), bytes_text(key.bytes));
  EXPECT_EQ(PlaceKey(std::string(30, 'a'), std::string(16, 'b')).fault, PlaceKey::Fault::kNone);

  const struct {
    std::string town, region;
    PlaceKey::Fault fault;
    std::size_t length;
  } faults[] = {{std::string(31, 'a'), "NC", PlaceKey::Fault::kTownTooLong, 31},
                {std::string("Oak\0dale", 8), "NC", PlaceKey::Fault::kTownNul, 8},
                {"Oak", std::string(17, 'b'), PlaceKey::Fault::kRegionTooLong, 17},
                {"Oak", std::string("N\0C", 3), PlaceKey::Fault::kRegionNul, 3}};
  for (const auto& one : faults) {
    const PlaceKey faulty(one.town, one.region);
    EXPECT_EQ(faulty.fault, one.fault) << one.town;
    EXPECT_EQ(faulty.fault_length, one.length) << one.town;
  }
}

class PlaceIndexSized : public testing::TestWithParam<std::uint64_t> {};

// Threads adding overlapping sets of places at once, past several growths of the table and
// past the first block of places: every place gets exactly one number, the numbers are 0 to
// n - 1, and each number gives back its place's bytes. The most places the index is told of
// only sizes it: far more than that still works, in one shard.
TEST_P(PlaceIndexSized, PlacesAddedOnManyThreadsAtOnceGetOneNumberEach) {
  constexpr std::size_t kThreads = 6;
  constexpr std::size_t kPlaces = 20000;
  PlaceIndex index(GetParam());
  std::vector<std::vector<std::uint32_t>> ids(kThreads, std::vector<std::uint32_t>(kPlaces));
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&index, &ids, t] {
        // Each thread walks the places from its own starting point, twice.
        for (int round = 0; round < 2; ++round) {
          for (std::size_t i = 0; i < kPlaces; ++i) {
            const std::size_t place = (i + t * 3331) % kPlaces;
            ids[t][place] =
                index.id_of(PlaceKey("Town " + std::to_string(place), place % 2 ? "NC" : ""));
          }
        }
      });
    }
  }
  EXPECT_EQ(index.size(), static_cast<std::uint32_t>(kPlaces));
  std::set<std::uint32_t> distinct;
  for (std::size_t place = 0; place < kPlaces; ++place) {
    for (std::size_t t = 1; t < kThreads; ++t) ASSERT_EQ(ids[t][place], ids[0][place]) << place;
    distinct.insert(ids[0][place]);
    const PlaceKey key("Town " + std::to_string(place), place % 2 ? "NC" : "");
    ASSERT_EQ(bytes_text(index.bytes(ids[0][place])), bytes_text(key.bytes)) << place;
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kPlaces));
  EXPECT_EQ(*distinct.rbegin(), static_cast<std::uint32_t>(kPlaces - 1));
}

INSTANTIATE_TEST_SUITE_P(MostPlaces, PlaceIndexSized,
                         testing::Values(1, 20000, PlaceIndex::kUnknownPlaces),
                         [](const testing::TestParamInfo<std::uint64_t>& test) {
                           return test.param == PlaceIndex::kUnknownPlaces
                                      ? std::string("ToldNothing")
                                      : "ToldOf" + std::to_string(test.param);
                         });

}  // namespace
}  // namespace marvol::survey
