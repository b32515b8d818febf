#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/dialect.h"
#include "bulletin/page_lines.h"

namespace marvol::bulletin {

// What a bulletin holds, for the run's summary.
struct BulletinSummary {
  std::uint64_t rows = 0;
  std::uint64_t pages = 0;
};

inline constexpr std::uint64_t kAllRows = std::numeric_limits<std::uint64_t>::max();

// Writes the bulletin in the given form to bulletin_path from "CITY2.DAT" in the current
// directory; an earlier bulletin is replaced only once the new one is complete. Only the first
// row_limit lines of the list become rows; the pages are laid out as always, with the sysop's
// texts where given.
BulletinSummary write_bulletin(const std::string& bulletin_path, Dialect dialect,
                               std::uint64_t row_limit = kAllRows, const PageTexts& texts = {});

// The same with the second list file given. The number of rows is the list file's length divided
// by 63, or row_limit if that is smaller; its lines are read one at a time.
BulletinSummary write_bulletin_file(const std::string& bulletin_path,
                                    const std::string& second_list_path,
                                    std::uint64_t row_limit = kAllRows,
                                    Dialect dialect = Dialect::kNative,
                                    const PageTexts& texts = {});

// A bulletin of other rows in the same pages: lines laid out as list lines (without CR LF), in
// the order given, under its own title and heading of the first column ("Region").
BulletinSummary write_bulletin_of_lines(const std::string& path,
                                        const std::vector<std::string>& lines, Dialect dialect,
                                        std::string_view title, std::string_view first_column,
                                        const PageTexts& texts = {});

}  // namespace marvol::bulletin
