#include "tally/place_index.h"

#include <gtest/gtest.h>

#include <string>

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

// Two places whose 32-bit hashes are the same share a run of slots: only their bytes tell them
// apart.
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

// Places added past many growths of the table and many blocks of places, each looked for
// again at once and all of them again at the end: every place keeps the number it got first,
// the numbers are 0 to n - 1 in the order of adding, and each gives back its place's bytes.
TEST(PlaceIndex, EveryPlaceKeepsItsNumberAsTheIndexGrows) {
  constexpr std::size_t kPlaces = 100000;
  const auto key_of = [](std::size_t place) {
    return PlaceKey("Town " + std::to_string(place * 7919 % 1000003), place % 2 ? "NC" : "");
  };
  PlaceIndex index;
  for (std::size_t place = 0; place < kPlaces; ++place) {
    ASSERT_EQ(index.id_of(key_of(place)), place);
    ASSERT_EQ(index.id_of(key_of(place / 2)), place / 2);
  }
  EXPECT_EQ(index.size(), kPlaces);
  for (std::size_t place = 0; place < kPlaces; ++place) {
    const PlaceKey key = key_of(place);
    ASSERT_EQ(index.id_of(key), place);
    ASSERT_EQ(bytes_text(index.bytes(static_cast<std::uint32_t>(place))), bytes_text(key.bytes));
  }
  EXPECT_EQ(index.size(), kPlaces);
}

}  // namespace
}  // namespace marvol::survey
