#include "places/location_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "places/place_names.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {

void PrintTo(const LocationReading& reading, std::ostream* out) {
  *out << "{town \"" << reading.town << "\", region \"" << reading.region << "\""
       << (reading.outside_north_america ? ", outside North America}" : "}");
}

namespace {

struct Spelling {
  std::string_view text;
  std::string_view town;
  std::string_view region;
  bool outside = false;
};

LocationReading reading_of(const Spelling& spelling) {
  return {spelling.town, spelling.region, spelling.outside, {}};
}

// fill_field: each text is as long as the field it was read from.
void expect_readings(std::initializer_list<Spelling> spellings, bool fill_field = false) {
  for (const Spelling& spelling : spellings) {
    // The country is checked on its own (CountryOfAPlaceAbroad).
    LocationReading reading = read_location(spelling.text, fill_field ? spelling.text.size() : 0);
    reading.country = {};
    EXPECT_EQ(reading, reading_of(spelling)) << "text \"" << spelling.text << "\"";
  }
}

TEST(LocationText, ReadsTheSpellingsCallersType) {
  expect_readings({
      {"Austin, TX", "Austin", "TX"},
      {"austin, tx", "austin", "TX"},
      {"Austin TX", "Austin", "TX"},
      {"austin tx", "austin", "TX"},
      {"Austin Texas", "Austin", "TX"},
      {"AUSTIN, TEXAS", "AUSTIN", "TX"},
      {"Toronto, ON, Canada", "Toronto", "ON"},
      {"Kansas City, MO USA", "Kansas City", "MO"},
      {"Montr\x82"
       "al, Qu\x82"
       "bec",
       "Montr\x82"
       "al",
       "QC"},
      {"MONTR\x90"
       "AL, QU\x90"
       "BEC",
       "MONTR\x90"
       "AL",
       "QC"},
      {"Montreal PQ", "Montreal", "QC"},
      {"St. John's, NF", "St. John's", "NL"},
      {"Seattle, Wash.", "Seattle", "WA"},
      {"Charlotte,NC", "Charlotte", "NC"},
      {"Brooklyn", "Brooklyn", ""},
      {"London, England", "London, England", "", true},
      {"Sydney, NSW", "Sydney, NSW", "", true},
      {"Earth", "Earth", ""},
  });
}

TEST(LocationText, MatchesTheLongestNameAtTheEnd) {
  expect_readings({
      {"Santa Fe New Mexico", "Santa Fe", "NM"},
      {"Albuquerque, N. Mex.", "Albuquerque", "NM"},
      {"Mexico, MO", "Mexico", "MO"},
      {"Charleston West Virginia", "Charleston", "WV"},
      {"Wheeling, W. Va.", "Wheeling", "WV"},
      {"Richmond Virginia", "Richmond", "VA"},
      {"Newark New Jersey", "Newark", "NJ"},
      {"Bismarck, N.Dak.", "Bismarck", "ND"},
      {"Providence Rhode Island", "Providence", "RI"},
      {"St. John's, Newfoundland and Labrador", "St. John's", "NL"},
      {"Yellowknife, N.W.T.", "Yellowknife", "NT"},
      {"Charlottetown P.E.I.", "Charlottetown", "PE"},
      {"Halifax, N.S.", "Halifax", "NS"},
      {"Whitehorse, YK", "Whitehorse", "YT"},
      {"Dawson City, Yuk.", "Dawson City", "YT"},
      {"Iqaluit, Nunavut", "Iqaluit", "NU"},
      {"Regina Sask", "Regina", "SK"},
      {"Calgary, Alta.", "Calgary", "AB"},
      {"Springfield, Ill.", "Springfield", "IL"},
      {"San Juan, Puerto Rico", "San Juan", "PR"},
      {"St. Thomas, U.S. Virgin Islands", "St. Thomas", "VI"},
      {"Hagatna Guam", "Hagatna", "GU"},
      {"Washington, D.C.", "Washington", "DC"},
      {"Washington DC", "Washington", "DC"},
      {"Seattle Washington", "Seattle", "WA"},
      {"Spokane, Washington State", "Spokane", "WA"},
      {"Hell, MI", "Hell", "MI"},
  });
}

TEST(LocationText, SetsAsideATrailingHomeCountry) {
  expect_readings({
      {"Austin, TX, U.S.A.", "Austin", "TX"},
      {"Austin TX US", "Austin", "TX"},
      {"Austin, Texas, United States of America", "Austin", "TX"},
      {"Vancouver BC Canada", "Vancouver", "BC"},
      {"Moncton, NB, CDN", "Moncton", "NB"},
      // The country alone, or with a town but no region, names no region.
      {"Toronto, Canada", "Toronto, Canada", ""},
      {"USA", "USA", ""},
      {" Canada ", "Canada", ""},
      // A word that is a country's code only counts as one where a code would.
      {"Austin tx us", "Austin tx us", ""},
      {"Austin, TX, us", "Austin", "TX"},
      // Longer names that end in a home country are not it.
      {"Lima, South America", "Lima, South America", "", true},
      {"Managua, Central America", "Managua, Central America", ""},
  });
}

TEST(LocationText, NeverGuessesARegionFromATownNameAlone) {
  expect_readings({
      {"Springfield", "Springfield", ""},
      {"Portland", "Portland", ""},
      {"London", "London", ""},
      {"Kansas City", "Kansas City", ""},
      {"Virginia Beach", "Virginia Beach", ""},
      {"Oklahoma City", "Oklahoma City", ""},
      // Town names that end in a region's name.
      {"Port Washington", "Port Washington", ""},
      {"Mt. Washington", "Mt. Washington", ""},
      {"Fort Saskatchewan", "Fort Saskatchewan", ""},
      {"Terra Alta", "Terra Alta", ""},
      {"Fort Saskatchewan Alberta", "Fort Saskatchewan", "AB"},
      {"Port Washington, NY", "Port Washington", "NY"},
      {"Fort Worth Texas", "Fort Worth", "TX"},
      {"Rocky Mount NC", "Rocky Mount", "NC"},
      // A region's name with no town before it: many towns are named so.
      {"New York", "New York", ""},
      {"Washington", "Washington", ""},
      {"Ontario", "Ontario", ""},
      {"West Virginia", "West Virginia", ""},
      {"TX", "TX", ""},
      {"Texas, USA", "Texas, USA", ""},
      {", TX", ", TX", ""},
      // Joke texts.
      {"Cyberspace", "Cyberspace", ""},
      {"The Moon", "The Moon", ""},
      {"Your mom's house", "Your mom's house", ""},
  });
}

// Each two-letter code that is also an English word, lower case and in capitals, with and
// without a comma.
TEST(LocationText, AWordCodeCountsOnlyAfterACommaOrInCapitals) {
  const std::set<std::string> word_codes = {"IN", "OR", "ME", "OK", "HI", "OH", "DE",
                                            "LA", "AL", "MA", "PA", "CO", "ID", "GA",
                                            "MO", "NE", "SC", "ON", "NT", "AS"};
  for (const std::string& code : word_codes) {
    std::string lower = code;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    const std::string title = std::string(1, code[0]) + lower.substr(1);
    struct Owned {
      std::string text;
      std::string town;
      std::string_view region;
    };
    const std::vector<Owned> spellings = {
        {"Portland, " + lower, "Portland", code},
        {"Portland " + code, "Portland", code},
        {"PORTLAND " + code, "PORTLAND", code},
        {"Portland,  " + code + " ", "Portland", code},
        {"Portland " + lower, "Portland " + lower, ""},
        {"Portland " + title, "Portland " + title, ""},
        {"Portland, " + title, "Portland", code},
    };
    for (const Owned& spelling : spellings) {
      EXPECT_EQ(read_location(spelling.text),
                reading_of({spelling.text, spelling.town, spelling.region}))
          << "text \"" << spelling.text << "\"";
    }
  }
}

TEST(LocationText, AShortFormThatIsAWordNeedsACommaOrACapital) {
  expect_readings({
      {"Boston, mass", "Boston", "MA"},
      {"Boston Mass", "Boston", "MA"},
      {"boston mass", "boston mass", ""},
      {"Seattle Wash", "Seattle", "WA"},
      {"seattle wash", "seattle wash", ""},
      {"Peoria ill", "Peoria ill", ""},
      {"Winnipeg Man.", "Winnipeg", "MB"},
      {"the last man", "the last man", ""},
      {"Tupelo Miss", "Tupelo", "MS"},
  });
}

TEST(LocationText, TellsACallerFromOutsideNorthAmerica) {
  expect_readings({
      {"Berlin Germany", "Berlin Germany", "", true},
      {"Paris, France", "Paris, France", "", true},
      {"Melbourne, Victoria", "Melbourne, Victoria", "", true},
      {"Brisbane QLD", "Brisbane QLD", "", true},
      {"Glasgow, Scotland, UK", "Glasgow, Scotland, UK", "", true},
      {"Belfast, Northern Ireland", "Belfast, Northern Ireland", "", true},
      {"Wellington, New Zealand", "Wellington, New Zealand", "", true},
      {"Sao Paulo, Brasil", "Sao Paulo, Brasil", "", true},
      {"Germany", "Germany", "", true},
      // "WA" is Washington and "NT" the Northwest Territories, as for every other caller; a
      // country after them tells.
      {"Perth, WA", "Perth", "WA"},
      {"Darwin, NT", "Darwin", "NT"},
      {"Perth, WA, Australia", "Perth, WA, Australia", "", true},
      {"Perth Western Australia", "Perth Western Australia", "", true},
      // Town names that are foreign names elsewhere.
      {"Paris, TX", "Paris", "TX"},
      {"Paris Texas USA", "Paris", "TX"},
      {"Victoria, BC", "Victoria", "BC"},
      {"Victoria", "Victoria", ""},
      {"Holland, MI", "Holland", "MI"},
      // A state's name that is a country's too is the state.
      {"Tbilisi, Georgia", "Tbilisi", "GA"},
      // Names that end in a foreign one.
      {"Boston, New England", "Boston, New England", ""},
      {"Cardiff, Wales", "Cardiff, Wales", "", true},
      {"Sydney New South Wales", "Sydney New South Wales", "", true},
      // Mexico and the Caribbean are North America.
      {"Monterrey, Mexico", "Monterrey, Mexico", ""},
      {"Road Town, BVI", "Road Town, BVI", ""},
      {"Tortola, British Virgin Islands", "Tortola, British Virgin Islands", ""},
  });
}

// What callers add after the region, a postal code or a sign, never hides it; the town is what
// comes before the region.
TEST(LocationText, ReadsTheRegionBeforeAPostalCodeOrSigns) {
  expect_readings({
      {"Austin, TX 78701", "Austin", "TX"},
      {"Austin, TX 78701-1234", "Austin", "TX"},
      {"Austin TX 787011234", "Austin", "TX"},
      {"Austin, Texas 78701, USA", "Austin", "TX"},
      {"Halifax, NS B3H 1A1", "Halifax", "NS"},
      {"Halifax NS b3h1a1 Canada", "Halifax", "NS"},
      {"Halifax, Nova Scotia, B3H", "Halifax", "NS"},
      // Emoji in code page 437 ("?") and as their UTF-8 bytes, and other signs.
      {"Phoenix, AZ ?", "Phoenix", "AZ"},
      {"Phoenix, AZ \xF0\x9F\x8C\xB5", "Phoenix", "AZ"},
      {"Phoenix, AZ \xF0\x9F\x8C\xB5\xF0\x9F\x8C\x9E USA", "Phoenix", "AZ"},
      {"Austin, TX!!", "Austin", "TX"},
      {"Austin, TX :-)", "Austin", "TX"},
      {"Austin, TX \xF0\x9F\x8C\xB5 78701", "Austin", "TX"},
      {"Toronto, ON, Canada \x03", "Toronto", "ON"},
      // A code alone names no region, nor does a number that is no postal code hide a town's.
      {"78701", "78701", ""},
      {"TX 78701", "TX 78701", ""},
      {"Beverly Hills 90210", "Beverly Hills 90210", ""},
      {"Austin, TX 787", "Austin, TX 787", ""},
      {"Austin, TX 78701 Suite 5", "Austin, TX 78701 Suite 5", ""},
      {"Toronto, Canada M5V 2T6", "Toronto, Canada M5V 2T6", ""},
      {"??", "??", ""},
  });
}

TEST(LocationText, ReadsOtherSeparatorsAsCommasAndKeepsTheTownAsTyped) {
  expect_readings({
      {"Austin/TX", "Austin", "TX"},
      {"Austin ; Texas", "Austin", "TX"},
      {"Austin | TX", "Austin", "TX"},
      {"  Austin ,, TX  ", "Austin", "TX"},
      {"Dallas-Fort Worth, TX", "Dallas-Fort Worth", "TX"},
      {"Ft. Worth Tex.", "Ft. Worth", "TX"},
      {"Austin,\tTX", "Austin", "TX"},
      {"Austin\xff"
       "TX\xff",
       "Austin", "TX"},
  });
}

TEST(LocationText, ReadsEmptyBlankAndControlTexts) {
  expect_readings({
      {"", "", ""},
      {"     ", "", ""},
      {" , ", ",", ""},
      {"...", "...", ""},
      {std::string_view("\0\0\0", 3), "", ""},
      {"\x01\x02\x1b", "", ""},
      // A control byte counts as a blank when matching; the town keeps what is not at its ends.
      {"Austin\x1b[2J, TX", "Austin\x1b[2J", "TX"},
      {"Austin, TX\x07", "Austin", "TX"},
      {std::string_view("Austin\0TX", 9), "Austin", "TX"},
      {"\x1b[31mAustin\x1b[0m", "[31mAustin\x1b[0m", ""},
      {"@X1FAustin, TX", "@X1FAustin", "TX"},
  });
}

TEST(LocationText, ReadsOnlyTheEndOfALongText) {
  std::string text(5000, 'x');
  text += " Austin, TX";
  EXPECT_EQ(read_location(text).region, "TX");
  EXPECT_EQ(read_location(text).town, std::string_view(text).substr(0, 5007));
  std::string words;
  for (int i = 0; i < 50; ++i) words += "a b c ";
  words += "Austin, Texas, United States of America";
  EXPECT_EQ(read_location(words).region, "TX");
  // A single letter at the start of the last words is not part of a joined code.
  EXPECT_EQ(read_location("x y z w TX").region, "TX");
  EXPECT_EQ(read_location("a b c d e f g h i j k").region, "");
}

// A text as long as its field may end in a cut word, which then counts only if it begins the
// names of one place.
TEST(LocationText, ReadsACutLastWordOnlyWhenItBeginsOnePlace) {
  expect_readings(
      {
          {"Kitchener-Waterloo, British Co", "Kitchener-Waterloo", "BC"},
          {"Saint-Jean-sur-Richelieu, Queb", "Saint-Jean-sur-Richelieu", "QC"},
          {"Sydney, New South Wales, Austr", "Sydney, New South Wales, Austr", "", true},
          {"Halifax, Nova Scotia, Canad", "Halifax", "NS"},
          {"Some Town In Saskatchewan, Sas", "Some Town In Saskatchewan", "SK"},
          // The start of more than one place's names.
          {"Saint-Jean-sur-Richelieu, Qu", "Saint-Jean-sur-Richelieu, Qu", ""},
          {"Springfield Massachusetts, Mis", "Springfield Massachusetts, Mis", ""},
          {"Springfield Massachusetts, New", "Springfield Massachusetts, New", ""},
          // A whole name that begins another place's.
          {"Springfield Massachusetts, Ind", "Springfield Massachusetts, Ind", ""},
          // Ending in a separator, the last word was not cut.
          {"Springfield, Massachusetts,   ", "Springfield", "MA"},
          // A home country's whole name is set aside whatever the width, though it begins a
          // longer name ("United States Virgin Islands", "US Virgin Islands").
          {"Saint Helen, MI, United States", "Saint Helen", "MI"},
          {"Los Angeles, California, United States", "Los Angeles", "CA"},
          {"Lake Havasu City, Arizona, US", "Lake Havasu City", "AZ"},
          {"St. Thomas, United States", "St. Thomas, United States", ""},
          // A cut word that begins the home country's name or a region's is the country where
          // the words before name a region, else nothing.
          {"Sault Ste. Marie, MI, United S", "Sault Ste. Marie", "MI"},
          {"Sault Ste. Marie MI United Sta", "Sault Ste. Marie", "MI"},
          {"St. Thomas, United Sta", "St. Thomas, United Sta", ""},
          {"Sault Ste. Marie, Ontario, U", "Sault Ste. Marie, Ontario, U", ""},
          // A cut postal code after the region.
          {"Saint Helen, Michigan, 48656-1", "Saint Helen", "MI"},
          {"Sault Ste. Marie, ON P6A 5", "Sault Ste. Marie", "ON"},
      },
      true);
  // Shorter than the field: the words are whole.
  expect_readings({
      {"Kitchener-Waterloo, British Co", "Kitchener-Waterloo, British Co", ""},
      {"Saint-Jean-sur-Richelieu, Qu", "Saint-Jean-sur-Richelieu, Qu", ""},
  });
}

TEST(LocationText, CountryOfAPlaceAbroad) {
  const struct {
    std::string_view text;
    std::size_t field_width;
    std::string_view country;
  } cases[] = {
      {"London, England", 0, "United Kingdom"},
      {"Glasgow, Scotland, UK", 0, "United Kingdom"},
      {"Sydney, NSW", 0, "Australia"},
      {"Perth, WA, Australia", 0, "Australia"},
      {"Berlin Germany", 0, "Germany"},
      {"Sao Paulo, Brasil", 0, "Brazil"},
      // A continent names no country.
      {"Somewhere in Europe", 0, ""},
      // A cut word: "Ger" begins Germany alone, "Au" Austria and Australia.
      {"Frankfurt am Main, Ger", 22, "Germany"},
      {"Somewhere far away, Au", 22, ""},
      // No country where the region is North America's.
      {"Austin, TX", 0, ""},
      {"Paris, TX", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_location(c.text, c.field_width).country, c.country) << c.text;
  }
}

TEST(LocationText, EveryNameReadsAsItsPlace) {
  for (const PlaceName& name : place_names()) {
    const std::string key(name.key);
    // The key is what a text typed that way folds to.
    const TailWords tail = tail_words(key);
    EXPECT_EQ(NameKey(tail.words()).view(), name.key);
    std::string capitals = key;
    for (char& c : capitals) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (const std::string& text : {"Town, " + key, "Town " + capitals}) {
      const LocationReading reading = read_location(text);
      EXPECT_EQ(reading.region, name.code) << "text \"" << text << "\"";
      EXPECT_EQ(reading.outside_north_america, name.kind == PlaceKind::kAbroad)
          << "text \"" << text << "\"";
      EXPECT_EQ(reading.country, name.country) << "text \"" << text << "\"";
    }
  }
  std::set<std::string_view> codes;
  for (const PlaceName& name : place_names()) codes.insert(name.code);
  codes.erase("");
  EXPECT_EQ(codes, std::set<std::string_view>(postal_codes().begin(), postal_codes().end()));
}

// The directory of the area-code data, kept beside the clone.
std::string area_code_data() {
  const char* set = std::getenv("MARVOL_AREA_CODE_DATA");
  return set != nullptr ? set : MARVOL_AREA_CODE_DATA;
}

// The "City, ST" names of the area-code data's geocoding, spelled the ways callers spell them.
TEST(LocationText, EveryGeocodingTownReadsAsItsTownAndRegion) {
  const std::string path = area_code_data() + "/geocoding-en-1.txt";
  std::ifstream file(path);
  if (!file) GTEST_SKIP() << path << " is not there (the area-code data is kept outside the clone)";
  // A full name for each code: its longest name, each word with a capital.
  std::map<std::string_view, std::string> full_names;
  for (const PlaceName& name : place_names()) {
    if (name.kind != PlaceKind::kRegion) continue;
    std::string& full = full_names[name.code];
    if (name.key.size() <= full.size()) continue;
    full = name.key;
    for (std::size_t i = 0; i < full.size(); ++i) {
      if (i == 0 || full[i - 1] == ' ') full[i] = static_cast<char>(full[i] - 'a' + 'A');
    }
  }
  std::set<std::string> seen;
  std::vector<std::string> wrong;
  std::size_t names = 0;
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t bar = line.find('|');
    if (line.empty() || line[0] == '#' || bar == std::string::npos) continue;
    const std::string description = line.substr(bar + 1);
    if (description.size() < 5 || description[description.size() - 4] != ',' ||
        !seen.insert(description).second) {
      continue;
    }
    const std::string code = description.substr(description.size() - 2);
    if (postal_code_index(code) < 0) continue;
    ++names;
    const std::string town = platform::utf8_to_cp437(description.substr(0, description.size() - 4));
    std::string lower_code = code;
    for (char& c : lower_code) c = static_cast<char>(c - 'A' + 'a');
    const std::string country =
        postal_code_index(code) >= postal_code_index("AB") ? "Canada" : "USA";
    for (const std::string& text :
         {town + ", " + code, town + " " + code, town + "," + lower_code,
          town + ", " + full_names[code], town + " " + full_names[code],
          town + ", " + code + ", " + country, town + " " + code + " " + country}) {
      const LocationReading reading = read_location(text);
      if (reading.town != town || reading.region != code || reading.outside_north_america) {
        wrong.push_back("\"" + text + "\" gives \"" + std::string(reading.town) + "\", \"" +
                        std::string(reading.region) + "\"");
      }
    }
    // The town alone names no region.
    if (!read_location(town).region.empty())
      wrong.push_back("\"" + town + "\" alone names a region");
  }
  EXPECT_GT(names, 10000u);
  std::string shown;
  for (std::size_t i = 0; i < wrong.size() && i < 20; ++i) shown += "\n  " + wrong[i];
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " spellings read wrong:" << shown;
}

}  // namespace
}  // namespace marvol::survey
