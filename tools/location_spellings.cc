/*
 * Turns a town and its region text into the kind of free text a caller might type, by drawing one
 * number and picking a spelling from weighted bands. location_text looks the region up in a
 * constant table through region_spellings, then joins the town to one of that row's spellings or
 * leaves the region off. Now and then it drops the town for a place from elsewhere_location. The
 * only changing state is the caller's Random, so the same seed and the same calls give the same
 * texts.
 */
#include "location_spellings.h"

#include <array>

#include "towns.h"

namespace marvol::tools {
namespace {

// One table row. region_text is the lookup key and need not match a spelling that is given out:
// Quebec is looked up without its accent but spelled with it.
struct Spelled {
  std::string_view region_text;
  RegionSpellings spellings;
};

// old_code is left empty here, so no US row reaches the old-code band of location_text.
constexpr RegionSpellings us(std::string_view code, std::string_view name,
                             std::string_view short_form = {}) {
  return {code, name, short_form, {}, false};
}
constexpr RegionSpellings ca(std::string_view code, std::string_view name,
                             std::string_view short_form = {}, std::string_view old_code = {}) {
  return {code, name, short_form, old_code, true};
}

// The US rows are their postal codes; the Canadian ones their names in full, as both tables
// write them.
constexpr Spelled kRegions[] = {
    {"AL", us("AL", "Alabama", "Ala.")},
    {"AK", us("AK", "Alaska")},
    {"AZ", us("AZ", "Arizona", "Ariz.")},
    {"AR", us("AR", "Arkansas", "Ark.")},
    {"CA", us("CA", "California", "Calif.")},
    {"CO", us("CO", "Colorado", "Colo.")},
    {"CT", us("CT", "Connecticut", "Conn.")},
    {"DE", us("DE", "Delaware", "Del.")},
    {"DC", us("DC", "District of Columbia", "D.C.")},
    {"FL", us("FL", "Florida", "Fla.")},
    {"GA", us("GA", "Georgia")},
    {"HI", us("HI", "Hawaii")},
    {"ID", us("ID", "Idaho")},
    {"IL", us("IL", "Illinois", "Ill.")},
    {"IN", us("IN", "Indiana", "Ind.")},
    {"IA", us("IA", "Iowa")},
    {"KS", us("KS", "Kansas", "Kan.")},
    {"KY", us("KY", "Kentucky")},
    {"LA", us("LA", "Louisiana")},
    {"ME", us("ME", "Maine")},
    {"MD", us("MD", "Maryland", "Md.")},
    {"MA", us("MA", "Massachusetts", "Mass.")},
    {"MI", us("MI", "Michigan", "Mich.")},
    {"MN", us("MN", "Minnesota", "Minn.")},
    {"MS", us("MS", "Mississippi", "Miss.")},
    {"MO", us("MO", "Missouri")},
    {"MT", us("MT", "Montana", "Mont.")},
    {"NE", us("NE", "Nebraska", "Neb.")},
    {"NV", us("NV", "Nevada", "Nev.")},
    {"NH", us("NH", "New Hampshire", "N.H.")},
    {"NJ", us("NJ", "New Jersey", "N.J.")},
    {"NM", us("NM", "New Mexico", "N.M.")},
    {"NY", us("NY", "New York", "N.Y.")},
    {"NC", us("NC", "North Carolina", "N.C.")},
    {"ND", us("ND", "North Dakota", "N.D.")},
    {"OH", us("OH", "Ohio")},
    {"OK", us("OK", "Oklahoma", "Okla.")},
    {"OR", us("OR", "Oregon", "Ore.")},
    {"PA", us("PA", "Pennsylvania", "Penn.")},
    {"RI", us("RI", "Rhode Island", "R.I.")},
    {"SC", us("SC", "South Carolina", "S.C.")},
    {"SD", us("SD", "South Dakota", "S.D.")},
    {"TN", us("TN", "Tennessee", "Tenn.")},
    {"TX", us("TX", "Texas", "Tex.")},
    {"UT", us("UT", "Utah")},
    {"VT", us("VT", "Vermont")},
    {"VA", us("VA", "Virginia")},
    {"WA", us("WA", "Washington", "Wash.")},
    {"WV", us("WV", "West Virginia", "W.Va.")},
    {"WI", us("WI", "Wisconsin", "Wis.")},
    {"WY", us("WY", "Wyoming", "Wyo.")},
    {"PR", us("PR", "Puerto Rico")},
    {"VI", us("VI", "Virgin Islands")},
    {"GU", us("GU", "Guam")},
    {"AS", us("AS", "American Samoa")},
    {"MP", us("MP", "Northern Mariana Islands")},
    {"Alberta", ca("AB", "Alberta", "Alta.")},
    {"British Columbia", ca("BC", "British Columbia", "B.C.")},
    {"Manitoba", ca("MB", "Manitoba", "Man.")},
    {"New Brunswick", ca("NB", "New Brunswick", "N.B.")},
    {"Newfoundland", ca("NL", "Newfoundland", "Nfld.", "NF")},
    {"Nova Scotia", ca("NS", "Nova Scotia", "N.S.")},
    {"Nova Scotia/PEI", ca("NS", "Nova Scotia", "N.S.")},
    {"Ontario", ca("ON", "Ontario", "Ont.")},
    {"Quebec", ca("QC", "Qu\u00e9bec", "Que.", "PQ")},
    {"Saskatchewan", ca("SK", "Saskatchewan", "Sask.")},
    {"Yukon/NT/Nunavut", ca("YT", "Yukon", "Yuk.", "YK")},
};

// Each row is equally likely, so the mix of places and jokes is set by the number of rows: 10 of
// the 18 have a region. An added or moved row changes what a given seed produces.
constexpr ElsewhereLocation kElsewhere[] = {
    {"London", "England", "GBR"},
    {"Manchester", "UK", "GBR"},
    {"Sydney", "NSW", "AUS"},
    {"Perth", "Western Australia", "AUS"},
    {"Berlin", "Germany", "DEU"},
    {"Helsinki", "Finland", "FIN"},
    {"Stockholm", "Sweden", "SWE"},
    {"Auckland", "New Zealand", "NZL"},
    {"Tokyo", "Japan", "JPN"},
    {"Rotterdam", "Netherlands", "NLD"},
    {"Earth", "", ""},
    {"Your mom's basement", "", ""},
    {"Cyberspace", "", ""},
    {"The Matrix", "", ""},
    {"Nowhere", "", ""},
    {"Right behind you", "", ""},
    {"/dev/null", "", ""},
    {"Somewhere, Out There", "", ""},
};

// Quebec's towns as their own callers write them.
constexpr std::pair<std::string_view, std::string_view> kAccented[] = {
    {"Montreal", "Montr\u00e9al"},
    {"Quebec", "Qu\u00e9bec"},
    {"Trois-Rivieres", "Trois-Rivi\u00e8res"},
    {"Chicoutimi", "Chicoutimi"},
};

std::string joined(std::string_view town, std::string_view between, std::string_view region) {
  std::string text(town);
  text += between;
  text += region;
  return text;
}

}  // namespace

// The match is exact, case included, so "nc" finds nothing. The pointer leads into the constant
// table: it stays valid for the whole run and is not the caller's to free.
const RegionSpellings* region_spellings(std::string_view region_text) {
  for (const Spelled& spelled : kRegions) {
    if (spelled.region_text == region_text) return &spelled.spellings;
  }
  return nullptr;
}

const ElsewhereLocation& elsewhere_location(Random& random) {
  return kElsewhere[random.below(std::size(kElsewhere))];
}

// The bands below are tested in rising order, each taking the rolls that the ones above left over.
// A band whose extra condition fails passes its rolls down: with no short form, rolls 720 to 769
// join the upper-case band. Changing one limit therefore shifts the share of the next band too.
std::string location_text(Random& random, std::string_view town, std::string_view region_text) {
  const RegionSpellings* region = region_spellings(region_text);
  // Drawn before the region is checked, so each call takes this number from the stream whatever
  // the region.
  const std::uint64_t roll = random.below(1000);
  if (region == nullptr) {
    // A Caribbean member is a country of its own: "Kingston, Jamaica".
    return region_text.empty() || roll < 300 ? std::string(town) : joined(town, ", ", region_text);
  }
  const std::string_view code = region->code;
  if (roll < 400) return joined(town, ", ", code);
  if (roll < 470) return lower_case(joined(town, ", ", code));
  if (roll < 530) return joined(town, " ", code);
  if (roll < 590) return joined(town, ", ", region->name);
  if (roll < 620) return joined(town, " ", region->name);
  if (roll < 670) return joined(town, ",", code);
  if (roll < 720) {
    // Rolls 670 to 699 give "Austin, TX USA" and 700 to 719 "Austin, TX, USA".
    return region->canadian ? joined(town, ", ", code) + ", Canada"
                            : joined(town, ", ", code) + (roll < 700 ? " USA" : ", USA");
  }
  if (roll < 770 && !region->short_form.empty()) return joined(town, ", ", region->short_form);
  if (roll < 800) return upper_case(joined(town, ", ", code));
  // A Canadian town not listed in kAccented goes on to the bands below. St. John's with roll 810
  // becomes "St. John's NF", while Toronto, whose region has no old code, stands alone.
  if (roll < 825 && region->canadian) {
    for (const auto& [plain, accented] : kAccented) {
      if (plain == town) return joined(accented, ", ", region->name);
    }
  }
  // Montreal gets "Montreal PQ" for rolls 825 to 837 and "Montreal, PQ" for 838 to 849.
  if (roll < 850 && !region->old_code.empty()) {
    return joined(town, roll < 838 ? " " : ", ", region->old_code);
  }
  if (roll < 900) return std::string(town);
  if (roll < 950) {
    const ElsewhereLocation& elsewhere = elsewhere_location(random);
    return elsewhere.region.empty() ? std::string(elsewhere.town)
                                    : joined(elsewhere.town, ", ", elsewhere.region);
  }
  // Rolls 950 to 999 bring the plain form to 45% of the calls with a known region.
  return joined(town, ", ", code);
}

}  // namespace marvol::tools
