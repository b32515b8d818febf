#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "places/region_table.h"
#include "random.h"

namespace marvol::tools {

struct Town {
  std::string name;
  std::string_view region;
  int area_code;
};

// Made-up town names stay under this many characters.
inline constexpr std::size_t kMadeUpNameLimit = 19;
// The bulletin's list line holds a town text and its region text in 30 characters.
inline constexpr std::size_t kTownAndRegionLimit = 30;

// count towns with distinct (name, region) pairs: the built-in real towns in an order drawn
// from random, then made-up names in regions drawn in proportion to their area codes in table.
// Every town's region is the one table gives its area code.
std::vector<Town> choose_towns(std::size_t count, Random& random, const survey::RegionTable& table);

// The text with its ASCII letters in upper or lower case, as some callers type their towns.
std::string upper_case(std::string_view text);
std::string lower_case(std::string_view text);

// The towns of a users file, as choose_towns() gives them, and how many users each gets
// (town_sizes()), drawn from random before anything else.
struct TownPlan {
  std::vector<Town> towns;
  std::vector<std::uint32_t> sizes;
};
TownPlan plan_towns(std::uint64_t users, std::uint64_t towns, Random& random,
                    const survey::RegionTable& table);

// One made-up name of at most max_length characters (at least 8).
std::string made_up_town_name(Random& random, std::size_t max_length);

}  // namespace marvol::tools
