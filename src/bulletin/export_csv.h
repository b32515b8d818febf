#pragma once

#include <string>
#include <string_view>

#include "bulletin/export_facts.h"
#include "bulletin/ranked_towns.h"
#include "bulletin/region_figures.h"

namespace marvol::bulletin {

// Whether a CSV file starts with the UTF-8 byte-order mark. Without one a spreadsheet on Windows
// opening the file guesses the code page and garbles accented towns; with one, programs that read
// RFC 4180 as it is written take the mark for part of the first column's name.
enum class ByteOrderMark { kWithout, kWith };

// Writes every town of the ranked list to path as comma-separated values (RFC 4180) in UTF-8: a
// header line, then one line per town in rank order with its rank, town, region, region code,
// users, calls, messages, uploads, downloads and the run's time (UTC, "2026-12-24T03:00:00Z", the
// same on every line, so that each row read alone still says when it was counted); lines end with
// CR LF. An earlier file is replaced only once the new one is complete.
void write_csv_export(const std::string& path, const RankedTowns& towns, const RunFacts& run,
                      ByteOrderMark mark = ByteOrderMark::kWithout);

// Writes the figures per region to path as comma-separated values like the towns': a header
// line, then a line for each region ("region"), each country ("country") in their ranks, and one
// for the users without a region ("none", no rank nor name), each with its list, rank, name,
// region code, users, calls, messages, uploads, downloads and the run's time.
void write_regions_csv_export(const std::string& path, const RegionFigures& figures,
                              const RunFacts& run, ByteOrderMark mark = ByteOrderMark::kWithout);

// One text field. A text that a spreadsheet would take for a formula (one beginning with "=",
// "+", "-", "@", a tab or a CR) gets an apostrophe in front, which a spreadsheet shows as text
// and does not show. A control character (a line feed, an escape, a tab) is written as "?", as the
// bulletin shows it. Then: as it is, or between double quotes with each double quote doubled when
// it holds a comma or a double quote, or starts or ends with a blank. (Figures are written as
// numbers, never through here.)
std::string csv_field(std::string_view utf8);

}  // namespace marvol::bulletin
