/*
 * Checks both region tables through their public functions: the 1996 rows against figures written
 * down here, the current table against those rows and its totals per group, and find against
 * telephone fields and odd numbers. The telephone cases go through read_leading_number first, so
 * they cover the path from a typed field to its region. The tables are shared constants, so the
 * tests can run in any order.
 */
#include "places/region_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "places/leading_number.h"

namespace marvol::survey {
namespace {

TEST(RegionTable, The1996TableHasTheRowsAndCodesAsListed) {
  const auto rows = region_table_1996().rows();
  // An ASSERT rather than an EXPECT, because the fixed positions read below, up to rows[58], would
  // run past the end of a shorter table.
  ASSERT_EQ(rows.size(), 59u);
  std::size_t codes = 0;
  for (const RegionRow& row : rows) {
    EXPECT_GE(row.area_codes.size(), 1u);
    EXPECT_LE(row.area_codes.size(), 13u);
    codes += row.area_codes.size();
    for (const std::int16_t code : row.area_codes) {
      // The bounds are tight: 201 stands in the NJ row and 972 in the TX row, as the 13 codes
      // above are those of CA.
      EXPECT_GE(code, 201);
      EXPECT_LE(code, 972);
    }
  }
  EXPECT_EQ(codes, 153u);
  EXPECT_EQ(rows[0].region, "AL");
  EXPECT_EQ(rows[4].region, "CA");
  EXPECT_EQ(rows[4].area_codes.size(), 13u);
  // Indexes 0 to 49 are the states and 50 to 58 the nine provinces, so a row inserted among them
  // shifts these checks.
  EXPECT_EQ(rows[49].region, "WY");
  EXPECT_EQ(rows[49].group, RegionGroup::kUsState);
  EXPECT_EQ(rows[50].region, "Alberta");
  EXPECT_EQ(rows[50].group, RegionGroup::kCanada);
  EXPECT_EQ(rows[58].region, "Nova Scotia");
}

// The texts' rules are the table's compile-time constructor's; the lookup's are checked here.
TEST(RegionTable, EveryTableFindsEachOfItsCodesInItsOwnRow) {
  for (const RegionTable* table : {&region_table_1996(), &current_region_table()}) {
    std::set<int> codes;
    for (const RegionRow& row : table->rows()) {
      for (const std::int16_t code : row.area_codes) {
        // insert reports false for a code already seen, which would mean that it stands twice. The
        // set starts empty for each table, since the 1996 codes appear in the current one too.
        EXPECT_TRUE(codes.insert(code).second) << code;
        EXPECT_EQ(table->find(static_cast<float>(code)), row.region) << code;
      }
    }
  }
}

TEST(RegionTable, TheCurrentTableKeepsThe1996TextOfEvery1996Code) {
  // The one change: 902 serves Prince Edward Island as well as Nova Scotia.
  const std::map<int, std::string_view> changed = {{902, "Nova Scotia/PEI"}};
  for (const RegionRow& row : region_table_1996().rows()) {
    for (const std::int16_t code : row.area_codes) {
      // A code missing from the map must keep its text to the letter, so a region renamed in the
      // current table fails here unless its codes are listed above.
      const auto it = changed.find(code);
      EXPECT_EQ(current_region_table().find(static_cast<float>(code)),
                it == changed.end() ? row.region : it->second)
          << code;
    }
  }
}

TEST(RegionTable, TheCurrentTableCountsCodesPerGroup) {
  std::map<RegionGroup, std::size_t> codes;
  for (const RegionRow& row : current_region_table().rows()) {
    // operator[] starts a group's total at 0, so a group without rows would show below as a wrong
    // count rather than a missing entry.
    codes[row.group] += row.area_codes.size();
  }
  // As the generator's header comment counts them.
  EXPECT_EQ(codes[RegionGroup::kUsState], 372u);
  // The four totals make 454 codes; when the current table gains a code, its group's figure has to
  // change here.
  EXPECT_EQ(codes[RegionGroup::kUsTerritory], 6u);
  EXPECT_EQ(codes[RegionGroup::kCanada], 55u);
  EXPECT_EQ(codes[RegionGroup::kCaribbean], 21u);
}

TEST(RegionTable, RegionOfTelephoneFieldsUnderEachTable) {
  const struct {
    const char* telephone;
    const char* in_1996;  // nullptr: no row
    const char* current;
  } cases[] = {
      {"303-555-0100", "CO", "CO"},
      {"720-555-0100", nullptr, "CO"},
      {"202-555-0100", nullptr, "DC"},
      {"416-555-0100", "Ontario", "Ontario"},
      {"437-555-0100", nullptr, "Ontario"},
      {"647-555-0100", nullptr, "Ontario"},
      {"902-555-0100", "Nova Scotia", "Nova Scotia/PEI"},
      {"782-555-0100", nullptr, "Nova Scotia/PEI"},
      {"867-555-0100", nullptr, "Yukon/NT/Nunavut"},
      {"709-555-0100", "Newfoundland", "Newfoundland"},
      {"879-555-0100", nullptr, "Newfoundland"},
      {"604-555-0100", "British Columbia", "British Columbia"},
      {"257-555-0100", nullptr, "British Columbia"},
      {"787-555-0100", nullptr, "PR"},
      {"340-555-0100", nullptr, "VI"},
      {"671-555-0100", nullptr, "GU"},
      {"684-555-0100", nullptr, "AS"},
      {"670-555-0100", nullptr, "MP"},
      {"876-555-0100", nullptr, "Jamaica"},
      {"658-555-0100", nullptr, "Jamaica"},
      {"809-555-0100", nullptr, "Dominican Rep."},
      {"441-555-0100", nullptr, "Bermuda"},
      {"212-555-0100", "NY", "NY"},
      {"646-555-0100", nullptr, "NY"},
      {"973-555-0100", nullptr, "NJ"},
      {"826-555-0100", nullptr, "VA"},
      {"945-555-0100", nullptr, "TX"},
      {"471-555-0100", nullptr, "MS"},     // in service from 2026-01-30
      {"465-555-0100", nullptr, "NY"},     // in service from 2026-06-18
      {"273-555-0100", nullptr, nullptr},  // Quebec, but only from 2027
      {"565-555-0100", nullptr, nullptr},  // assigned, no in-service date
      {"800-555-0100", nullptr, nullptr},  // toll-free
      {"888-555-0100", nullptr, nullptr},
      {"900-555-0100", nullptr, nullptr},
      {"500-555-0100", nullptr, nullptr},  // personal services
      {"600-555-0100", nullptr, nullptr},  // Canadian non-geographic
      {"700-555-0100", nullptr, nullptr},
      {"710-555-0100", nullptr, nullptr},
      {"555-555-0100", nullptr, nullptr},
      {"  720-555-0100", nullptr, "CO"},  // leading blanks are skipped
      {"&H2D0", nullptr, "CO"},           // 720 in the whole-number notation
      {"7 2 0/555-0100", nullptr, "CO"},  // blanks inside are passed over
      {"720.5", nullptr, nullptr},        // a fraction matches no code
      {"(720) 555-0100", nullptr, nullptr},
      {"7205550100", nullptr, nullptr},
  };
  // A null pointer must not reach string_view's constructor, which would read through it, so it
  // becomes nullopt, the value find returns when no row matches.
  const auto text = [](const char* region) {
    return region == nullptr ? std::nullopt : std::optional<std::string_view>(region);
  };
  for (const auto& c : cases) {
    // As the survey reads the field: its leading number, in single precision.
    const float code = static_cast<float>(read_leading_number(c.telephone).value);
    // Both tables get the same number, so a case shows where they part: 720 finds nothing in 1996
    // and "CO" in the current table. "&H2D0" comes to the same, as 2 * 256 + 13 * 16 is 720.
    EXPECT_EQ(region_table_1996().find(code), text(c.in_1996)) << c.telephone;
    EXPECT_EQ(current_region_table().find(code), text(c.current)) << c.telephone;
  }
}

TEST(RegionTable, OnlyExactWholeCodesMatch) {
  // 200 and 999 pass find's range test but belong to no row, while 1000 and 9195550100 fail it.
  // The nextafter values are the floats right beside the codes 972, 201 and 989, and show that one
  // step away is enough to miss.
  const float no_match[] = {0.f,
                            -0.f,
                            704.5f,
                            static_cast<float>(704.0001),
                            -704.f,
                            202.5f,
                            800.f,
                            900.f,
                            200.f,
                            200.99999f,
                            std::nextafter(972.f, 1000.f),
                            std::nextafter(201.f, 0.f),
                            std::nextafter(989.f, 1000.f),
                            999.f,
                            1000.f,
                            9195550100.f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  for (const RegionTable* table : {&region_table_1996(), &current_region_table()}) {
    // Each value must miss in both tables, which matters for 202.5: 202 is a code in the current
    // table alone.
    for (const float value : no_match) EXPECT_EQ(table->find(value), std::nullopt) << value;
  }
  // Floats between 512 and 1024 lie 1/16384, about 0.00006, apart, so 704.00001 becomes 704 before
  // find sees it, while 704.0001 above rounds to another float and misses.
  EXPECT_EQ(region_table_1996().find(static_cast<float>(704.00001)), "NC");
  EXPECT_EQ(current_region_table().find(static_cast<float>(989.00001)), "MI");
}

TEST(RegionTable, TablesByName) {
  EXPECT_EQ(area_code_table_named("1996"), AreaCodeTable::k1996);
  EXPECT_EQ(area_code_table_named("current"), AreaCodeTable::kCurrent);
  // Case, a trailing blank and extra characters each count, as the whole text is compared.
  for (const char* bad : {"", "Current", "1995", "current ", "19960"}) {
    EXPECT_EQ(area_code_table_named(bad), std::nullopt) << bad;
  }
  // The addresses are compared, so returning an equal copy of a table would fail.
  EXPECT_EQ(&region_table(AreaCodeTable::k1996), &region_table_1996());
  EXPECT_EQ(&region_table(AreaCodeTable::kCurrent), &current_region_table());
  for (const AreaCodeTable table : {AreaCodeTable::k1996, AreaCodeTable::kCurrent}) {
    EXPECT_EQ(area_code_table_named(area_code_table_name(table)), table);
  }
}

}  // namespace
}  // namespace marvol::survey
