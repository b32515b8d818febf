#include "survey/place_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"

namespace marvol::survey {
namespace {

std::string bytes_text(const PlaceKey::Bytes& bytes) {
  return std::string(bytes.data(), bytes.size());
}

TEST(PlaceKey, PadsBothTextsEachInAFieldOfItsOwn) {
  const PlaceKey key("Oakdale", "NC");
  EXPECT_EQ(bytes_text(key.bytes),
            "Oakdale" + std::string(24, '\0') + "NC" + std::string(15, '\0'));
  // "Oak" + "dale" is no other pair's bytes: each text has its own field.
  EXPECT_NE(bytes_text(PlaceKey("Oak", "daleNC").bytes), bytes_text(key.bytes));
  EXPECT_EQ(bytes_text(PlaceKey(std::string(30, 'a'), std::string(16, 'b')).bytes),
            std::string(30, 'a') + '\0' + std::string(16, 'b') + '\0');
  // A longer text is the fault of whoever made the key: a failure, never a write past a field.
  EXPECT_THROW(PlaceKey(std::string(31, 'a'), "NC"), Failure);
  EXPECT_THROW(PlaceKey("Oak", std::string(17, 'b')), Failure);
}

// Two places whose 32-bit hashes are the same share a shard and a run of slots: only their
// bytes tell them apart.
TEST(PlaceIndex, PlacesWithTheSameHashGetNumbersOfTheirOwn) {
  const PlaceKey first("T15264", "NC");
  const PlaceKey second("T52797", "NC");
  ASSERT_EQ(first.hash, second.hash) << "the pair no longer collides: find another";
  PlaceIndex index;
  EXPECT_EQ(index.id_of(first), 0u);
  EXPECT_EQ(index.id_of(second), 1u);
  EXPECT_EQ(index.id_of(first), 0u);
  EXPECT_EQ(index.id_of(second), 1u);
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(bytes_text(index.bytes(1)), bytes_text(second.bytes));
}

struct IndexSize {
  std::uint64_t told_of;  // the most places the index is told of
  std::size_t places;     // the places added
  const char* name;
};

class PlaceIndexSized : public testing::TestWithParam<IndexSize> {};

// Threads adding overlapping sets of places at once, past several growths of the table and
// past the first block of places: every place gets exactly one number, the numbers are 0 to
// n - 1, and each number gives back its place's bytes. The most places the index is told of
// only sizes it: far more than that still works, in one shard. Enough places have tables that
// fill more than one of the blocks they are cut from, or that take memory of their own.
TEST_P(PlaceIndexSized, PlacesAddedOnManyThreadsAtOnceGetOneNumberEach) {
  constexpr std::size_t kThreads = 6;
  const std::size_t places = GetParam().places;
  PlaceIndex index(GetParam().told_of);
  std::vector<std::vector<std::uint32_t>> ids(kThreads, std::vector<std::uint32_t>(places));
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&index, &ids, places, t] {
        // Each thread walks the places from its own starting point, twice.
        for (int round = 0; round < 2; ++round) {
          for (std::size_t i = 0; i < places; ++i) {
            const std::size_t place = (i + t * 3331) % places;
            ids[t][place] =
                index.id_of(PlaceKey("Town " + std::to_string(place), place % 2 ? "NC" : ""));
          }
        }
      });
    }
  }
  EXPECT_EQ(index.size(), static_cast<std::uint32_t>(places));
  std::set<std::uint32_t> distinct;
  for (std::size_t place = 0; place < places; ++place) {
    for (std::size_t t = 1; t < kThreads; ++t) ASSERT_EQ(ids[t][place], ids[0][place]) << place;
    distinct.insert(ids[0][place]);
    const PlaceKey key("Town " + std::to_string(place), place % 2 ? "NC" : "");
    ASSERT_EQ(bytes_text(index.bytes(ids[0][place])), bytes_text(key.bytes)) << place;
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(places));
  EXPECT_EQ(*distinct.rbegin(), static_cast<std::uint32_t>(places - 1));
}

INSTANTIATE_TEST_SUITE_P(
    MostPlaces, PlaceIndexSized,
    testing::Values(IndexSize{1, 20000, "ToldOf1"}, IndexSize{20000, 20000, "ToldOf20000"},
                    IndexSize{PlaceIndex::kUnknownPlaces, 20000, "ToldNothing"},
                    // One shard: its largest tables take memory of their own.
                    IndexSize{1, 100000, "ToldOf1WithLargeTables"},
                    // Every shard: their tables are cut from several blocks.
                    IndexSize{PlaceIndex::kUnknownPlaces, 100000, "ToldNothingWithManyTables"}),
    [](const testing::TestParamInfo<IndexSize>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marvol::survey
