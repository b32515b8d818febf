/*
 * Builds the list of towns for a users file: built-in ones first, then invented ones until the
 * wanted number is reached. plan_towns limits the count and combines the results of choose_towns
 * and town_sizes; choose_towns shuffles the built-in towns, puts a few of one region in front and
 * fills up through made_up_town_name. The random choices come from the one Random passed in, so
 * adding, dropping or reordering a draw can change what follows for the same seed.
 */
#include "towns.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "area_codes.h"
#include "distributions.h"
#include "known_towns.h"

namespace marvol::tools {
namespace {

constexpr std::string_view kOnsets[] = {"B",  "C",  "D",  "F",  "G",  "H",  "K",  "L",  "M",  "N",
                                        "P",  "R",  "S",  "T",  "V",  "W",  "Br", "Ch", "Cl", "Cr",
                                        "Gl", "Gr", "Pl", "St", "Th", "Tr", "Wh", ""};
constexpr std::string_view kVowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "ee", "oa", "ou"};
constexpr std::string_view kCodas[] = {"",  "",  "n",  "r",  "l",  "m",
                                       "s", "x", "nd", "rk", "ll", "st"};
constexpr std::string_view kSuffixes[] = {
    "ville", "ton",  "burg", "field", "wood", "dale",  "port",  "ford",  "bury", "land",
    "ridge", "view", "mont", "berg",  "ham",  "stead", "brook", "haven", "by",   "well"};
constexpr std::string_view kPrefixes[] = {"North ", "South ", "East ", "West ",  "New ",
                                          "Port ",  "Fort ",  "Lake ", "Mount ", "Glen "};
constexpr std::string_view kEndings[] = {" Falls", " Creek", " Springs", " Junction", " Hills"};

constexpr std::size_t kHomeTowns = 5;

template <typename T, std::size_t N>
const T& pick(Random& random, const T (&choices)[N]) {
  return choices[random.below(N)];
}

// The zero byte keeps the parts apart: without it "Ab" with "c" and "A" with "bc" would give the
// same key.
std::string key_of(std::string_view name, std::string_view region) {
  std::string key(name);
  key += '\0';
  key += region;
  return key;
}

}  // namespace

// Works byte by byte without the locale; the bytes of accented UTF-8 letters pass through
// unchanged.
std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if ('a' <= c && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if ('A' <= c && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

TownPlan plan_towns(std::uint64_t users, std::uint64_t towns, Random& random,
                    const survey::RegionTable& table) {
  // There are no more towns than users: 100 users with 150 towns asked for give 100, and no users
  // give none.
  const auto count = static_cast<std::size_t>(std::min(towns, users));
  TownPlan plan;
  plan.towns = choose_towns(count, random, table);
  plan.sizes = town_sizes(users, count);
  return plan;
}

// Retries until a name fits, so max_length must be at least 3, the length of the shortest name,
// such as "Aby".
std::string made_up_town_name(Random& random, std::size_t max_length) {
  for (;;) {
    std::string root;
    const std::uint64_t syllables = 1 + random.below(2);
    for (std::uint64_t i = 0; i < syllables; ++i) {
      root += pick(random, kOnsets);
      root += pick(random, kVowels);
      root += pick(random, kCodas);
    }
    root += pick(random, kSuffixes);
    // An empty onset starts the root with a small vowel: "", "ea", "st" and "wood" become
    // "Eastwood".
    if ('a' <= root[0] && root[0] <= 'z') root[0] = static_cast<char>(root[0] - 'a' + 'A');

    std::string name;
    const std::uint64_t shape = random.below(100);
    if (shape < 12) {
      name = std::string(pick(random, kPrefixes)) + root;
    } else if (shape < 20) {
      name = root + std::string(pick(random, kEndings));
    } else {
      name = root;
    }
    if (name.size() <= max_length) return name;
  }
}

std::vector<Town> choose_towns(std::size_t count, Random& random,
                               const survey::RegionTable& table) {
  std::vector<Town> towns;
  towns.reserve(count);
  std::unordered_set<std::string> keys;

  // The built-in towns carry the region of their code in the 1996 table; another table may
  // name it otherwise (902 is "Nova Scotia/PEI" today).
  std::vector<KnownTown> known;
  for (const KnownTown& town : known_towns()) {
    // A code the table lacks leaves the region empty, and the town stays in the running.
    const std::string_view region = table.find(static_cast<float>(town.area_code)).value_or("");
    if (town.name.size() + region.size() > kTownAndRegionLimit) continue;
    known.push_back({town.name, region, town.area_code});
  }
  // A Fisher-Yates shuffle written out, since std::shuffle may order differently from one library
  // to another.
  for (std::size_t i = known.size(); i > 1; --i) {
    std::swap(known[i - 1], known[random.below(i)]);
  }
  // A host's callers cluster around it: a few towns of one region lead the list.
  const std::string_view home = known.front().region;
  std::vector<KnownTown> ordered;
  ordered.reserve(known.size());
  for (const KnownTown& town : known) {
    if (town.region == home && ordered.size() < kHomeTowns) ordered.push_back(town);
  }
  // Fixed before the loop, so the search below covers just the home towns put in front and skips
  // those already placed.
  const std::size_t leading = ordered.size();
  for (const KnownTown& town : known) {
    const auto lead = ordered.begin() + static_cast<std::ptrdiff_t>(leading);
    if (std::find_if(ordered.begin(), lead, [&](const KnownTown& other) {
          return other.name == town.name && other.region == town.region;
        }) == lead) {
      ordered.push_back(town);
    }
  }
  known = std::move(ordered);
  for (const KnownTown& town : known) {
    if (towns.size() == count) break;
    towns.push_back({std::string(town.name), town.region, town.area_code});
    // Recorded so that an invented town cannot repeat a built-in one of the same region.
    keys.insert(key_of(town.name, town.region));
  }

  const std::vector<AreaCode> codes = area_codes(table);
  while (towns.size() < count) {
    const AreaCode& code = codes[random.below(codes.size())];
    // The subtraction is unsigned and made_up_town_name retries until a name fits, so a region
    // must leave at least 3 characters below the limit.
    const std::size_t room = std::min(kMadeUpNameLimit, kTownAndRegionLimit - code.region.size());
    std::string name = made_up_town_name(random, room);
    // A pair already used is dropped, and the next round draws a new code and a new name.
    if (keys.insert(key_of(name, code.region)).second) {
      towns.push_back({std::move(name), code.region, code.code});
    }
  }
  return towns;
}

}  // namespace marvol::tools
