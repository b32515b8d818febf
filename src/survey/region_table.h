#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace marvol::survey {

// One row of the region table: a US state (two capital letters) or a Canadian province (in
// full), with its telephone area codes.
struct RegionRow {
  std::string_view region;
  std::span<const std::int16_t> area_codes;
};

// The 59 rows in their order: the 50 states, then the nine provinces. 153 codes in all, each in
// exactly one row, all from 201 to 972.
std::span<const RegionRow> region_rows();

// The region of the row that holds a code exactly equal to area_code, or nothing. Only a value
// that is exactly a whole number can match: 704.5, 704.0001, -704 and 0 match nothing.
std::optional<std::string_view> find_region(float area_code);

}  // namespace marvol::survey
