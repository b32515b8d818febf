#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "places/place_text.h"

namespace marvol::survey {

// Where a region lies, for whoever wants to group or map the regions.
enum class RegionGroup {
  kUsState,      // the 50 states and DC, by postal abbreviation
  kUsTerritory,  // PR, VI, GU, AS, MP
  kCanada,       // provinces and territories, in full
  kCaribbean,    // the other members of the numbering plan, Caribbean and Atlantic
};

// One row of a region table: a region text (kShortestRegion to kLongestRegion printable
// characters) and the telephone area codes it stands for.
struct RegionRow {
  std::string_view region;
  RegionGroup group;
  std::span<const std::int16_t> area_codes;
};

// The rows of one table, each code in exactly one row, all from 200 to 999.
class RegionTable {
 public:
  static constexpr int kLowestCode = 200;
  static constexpr int kHighestCode = 999;

  // Only ever made at compile time, so a code outside the range, a code in two rows, too many
  // rows, or a region text that is not 2 to 16 printable characters (no "@", which starts a
  // display code) or stands in two rows fails the build.
  consteval explicit RegionTable(std::span<const RegionRow> rows) : rows_(rows) {
    if (rows.size() > 255) throw "too many rows for the index";
    for (std::size_t row = 0; row < rows.size(); ++row) {
      const std::string_view region = rows[row].region;
      if (region.size() < kShortestRegion || region.size() > kLongestRegion) {
        throw "region text not of 2 to 16 characters";
      }
      for (const char c : region) {
        if (c < ' ' || c > '~' || c == '@') throw "region text with a character not printable";
      }
      for (std::size_t earlier = 0; earlier < row; ++earlier) {
        if (rows[earlier].region == region) throw "region text in two rows";
      }
      for (const std::int16_t code : rows[row].area_codes) {
        if (code < kLowestCode || code > kHighestCode) throw "area code out of range";
        std::uint8_t& entry = row_of_code_[static_cast<std::size_t>(code - kLowestCode)];
        if (entry != 0) throw "area code in two rows";
        entry = static_cast<std::uint8_t>(row + 1);
      }
    }
  }

  std::span<const RegionRow> rows() const { return rows_; }

  // The region of the row that holds a code exactly equal to area_code, or nothing. Only a value
  // that is exactly a whole number can match: 704.5, 704.0001, -704 and 0 match nothing.
  std::optional<std::string_view> find(float area_code) const;

 private:
  std::span<const RegionRow> rows_;
  // For every whole number from kLowestCode to kHighestCode, 1 + the index of its row, or 0.
  std::array<std::uint8_t, kHighestCode - kLowestCode + 1> row_of_code_{};
};

// The table of the mid-1990s: the 50 states, then nine provinces; 153 codes. A run uses it
// unless told otherwise, so a bulletin stays what it always was.
const RegionTable& region_table_1996();

// Every geographic code in service by the end of 2026: the states and DC, the US territories,
// Canada and the other members. Written by tools/make_region_table.py.
const RegionTable& current_region_table();

// The tables by the names the command lines know them by: "1996" and "current".
enum class AreaCodeTable { k1996, kCurrent };
std::optional<AreaCodeTable> area_code_table_named(std::string_view name);
std::string_view area_code_table_name(AreaCodeTable table);
const RegionTable& region_table(AreaCodeTable table);

}  // namespace marvol::survey
