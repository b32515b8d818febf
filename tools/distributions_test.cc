/*
 * Checks the random building blocks of the generator: how users are shared among towns, which
 * figures, levels and telephones they draw, and the order in which towns are handed out. Random
 * tests start from a fixed seed, so a run repeats exactly. Shares that depend on chance are
 * counted over 10,000 draws and accepted within a wide band, while sums and limits are checked
 * exactly.
 */
#include "distributions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

namespace marvol::tools {
namespace {

TEST(TownSizesTest, AddUpDescendAndGiveEveryTownAUser) {
  // The averages run from 1 to 20 users a town; 7 users in 7 towns leave just one way to give each
  // town somebody.
  const struct {
    std::uint64_t users;
    std::size_t towns;
  } cases[] = {{2000, 150}, {10'000, 500}, {100'000, 5000}, {1'000'000, 50'000}, {7, 7}, {1, 1}};
  for (const auto& c : cases) {
    const auto sizes = town_sizes(c.users, c.towns);
    ASSERT_EQ(sizes.size(), c.towns);
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), std::uint64_t{0}), c.users);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end(), std::greater<>()));
    // The sizes descend, so the last one stands for every town's minimum and the first for the
    // maximum.
    EXPECT_GE(sizes.back(), 1U) << c.users << " users in " << c.towns << " towns";
    EXPECT_LE(sizes.front(), kLargestTown) << c.users << " users in " << c.towns << " towns";
  }
}

TEST(TownSizesTest, AreSkewedLikeARealHost) {
  const auto demo = town_sizes(2000, 150);
  // The middle element of a descending list is the median town, here index 75 of 150.
  EXPECT_GE(demo.front(), 10 * demo[demo.size() / 2]);
  EXPECT_GE(demo.front(), 2000U / 10) << "the home town holds a good share";
  // A million users need a flatter spread, but the top is still far above the middle.
  const auto big = town_sizes(1'000'000, 50'000);
  EXPECT_GE(big.front(), 4 * big[big.size() / 2]);
  EXPECT_LT(big.front(), kTallyCountLimit / 4);
}

TEST(TownSizesTest, ShareOutEvenlyWhenNothingElseFits) {
  // Four towns of at most 5000 hold only 20,000 users, so the cap has to give way; 10,000 each is
  // the smallest largest town possible.
  const auto sizes = town_sizes(40'000, 4);
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{10'000, 10'000, 10'000, 10'000}));
  const auto few = town_sizes(3, 5);  // fewer users than towns
  EXPECT_EQ(std::accumulate(few.begin(), few.end(), 0U), 3U);
}

TEST(UserFiguresTest, KeepEveryTownSumInsideSixteenBits) {
  Random random(3);
  for (const std::uint32_t town_size : {1U, 2U, 50U, 331U, 4999U, kLargestTown, 20'000U, 32'767U}) {
    std::int64_t most = 0;
    bool varied = false;
    Figures first = user_figures(random, town_size);
    for (int i = 0; i < 3000; ++i) {
      const Figures f = user_figures(random, town_size);
      for (const std::int64_t value : {std::int64_t{f.calls}, std::int64_t{f.messages},
                                       std::int64_t{f.uploads}, std::int64_t{f.downloads}}) {
        EXPECT_GE(value, 0);
        most = std::max(most, value);
      }
      varied = varied || f.calls != first.calls;
    }
    // The worst case is a town whose users all drew the highest figure seen. For 5000 users a
    // figure may reach 32000 / 5000 = 6; for 32,767 the limit is 32000 / 32767 = 0, so variation
    // is asked for only up to kLargestTown.
    EXPECT_LE(most * town_size, kTownSumLimit) << town_size;
    if (town_size <= kLargestTown) {
      EXPECT_TRUE(varied) << town_size;
    }
  }
  std::int64_t most_calls = 0;
  for (int i = 0; i < 3000; ++i)
    most_calls = std::max<std::int64_t>(most_calls, user_figures(random, 1).calls);
  EXPECT_GT(most_calls, 1000) << "a lone caller can be a heavy one";
}

TEST(ScreeningLevelTest, ExcludesAFewPercentAndOnlyThose) {
  for (const std::int16_t excluded : {std::int16_t{0}, std::int16_t{10}, std::int16_t{-1}}) {
    Random random(5);
    int skipped = 0;
    for (int i = 0; i < 10'000; ++i) {
      const std::int16_t level = screening_level(random, excluded);
      // Values of 0 and -1 may appear only as the excluded value itself; the other levels must be
      // positive.
      if (level == excluded)
        ++skipped;
      else
        EXPECT_GT(level, 0);
    }
    EXPECT_GT(skipped, 100) << excluded;
    EXPECT_LT(skipped, 600) << excluded;
  }
}

TEST(TelephoneTextTest, IsMostlyTheUsualShapeWithAFewOthers) {
  Random random(11);
  int usual = 0, parenthesised = 0, slashed = 0, blank = 0, other = 0;
  for (int i = 0; i < 10'000; ++i) {
    const std::string text = telephone_text(random, 919);
    ASSERT_LE(text.size(), 30U);
    // "%" and "&" after a number make marvol check its range; none may stand in a telephone.
    ASSERT_EQ(text.find_first_of("%&"), std::string::npos) << text;
    // The length test comes before the indexing, so a short text is not read past its end.
    const bool digits_at = [&] {
      for (const std::size_t at : {4U, 5U, 6U, 8U, 9U, 10U, 11U})
        if (text.size() < 12 || text[at] < '0' || text[at] > '9') return false;
      return true;
    }();
    if (text.size() == 12 && text.starts_with("919-") && text[7] == '-' && digits_at)
      ++usual;
    else if (text.starts_with("(919) "))
      ++parenthesised;
    else if (text.starts_with("919/"))
      ++slashed;
    else if (text.find_first_not_of(' ') == std::string::npos)
      ++blank;
    else
      ++other;
  }
  EXPECT_GT(usual, 8500);
  for (const int share : {parenthesised, slashed, blank, other}) {
    EXPECT_GT(share, 100);
    EXPECT_LT(share, 500);
  }
}

TEST(TownPickerTest, HandsOutExactlyTheSizes) {
  const std::vector<std::uint32_t> sizes{5, 0, 1, 12, 3, 0, 7};
  TownPicker picker(sizes);
  Random random(9);
  std::vector<std::uint32_t> counts(sizes.size());
  std::vector<std::size_t> order;
  // The sizes add up to 28, and next() may not be called more often than that. Equal counts
  // afterwards also show that the two empty towns were never picked.
  for (std::uint32_t i = 0; i < 28; ++i) {
    order.push_back(picker.next(random));
    ++counts.at(order.back());
  }
  EXPECT_EQ(counts, sizes);
  EXPECT_FALSE(std::is_sorted(order.begin(), order.end())) << "users come in a mixed order";
}

}  // namespace
}  // namespace marvol::tools
