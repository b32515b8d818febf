#include "bulletin/region_figures.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "bulletin/list_line.h"
#include "bulletin/tally_records.h"
#include "places/location_text.h"
#include "places/place_text.h"

namespace marvol::bulletin {
namespace {

void add_counts(survey::TallyCounts& sum, const survey::TallyCounts& counts) {
  sum.users += counts.users;
  sum.calls += counts.calls;
  sum.downloads += counts.downloads;
  sum.uploads += counts.uploads;
  sum.messages += counts.messages;
}

// Largest first, as the towns are ranked; a stable sort keeps equal rows in the order met.
void rank(std::vector<RegionRow>& rows) {
  const auto key = [](const RegionRow& row) {
    const survey::TallyCounts& c = row.counts;
    return std::tuple(c.users, c.calls, c.messages, c.uploads, c.downloads);
  };
  std::stable_sort(rows.begin(), rows.end(),
                   [&key](const RegionRow& a, const RegionRow& b) { return key(a) > key(b); });
}

// Adds counts to the row of name, made where it is first met.
void add_to(std::vector<RegionRow>& rows, std::unordered_map<std::string, std::size_t>& index,
            std::string_view name, const survey::TallyCounts& counts) {
  const auto [found, added] = index.try_emplace(std::string(name), rows.size());
  if (added) rows.push_back({std::string(name), {}});
  add_counts(rows[found->second].counts, counts);
}

// The list line of a row: its name as the text part, its counts as a wide record's, so that a
// sum past 16 bits is shown in its five columns.
std::string row_line(std::string_view name, const survey::TallyCounts& counts) {
  const survey::TallyRecord record{"", "", counts, true};
  std::string line(name.substr(0, kTextPartLength));
  line.resize(kTextPartLength, ' ');
  line += list_line(record, "", 0).substr(kTextPartLength);
  return line;
}

}  // namespace

RegionFigures region_figures(const std::string& tally_path, survey::TallyText text) {
  RegionFigures figures;
  std::unordered_map<std::string, std::size_t> regions;
  std::unordered_map<std::string, std::size_t> countries;
  for_each_tally_record(tally_path, [&](const survey::TallyRecord& record) {
    if (!record.region.empty()) {
      add_to(figures.regions, regions, record.region, record.counts);
      return;
    }
    // The tally cuts a town at its field's length, where a word may have been cut short.
    const std::string town = survey::cp437_town(record.town, text);
    const survey::LocationReading reading = survey::read_location(town, survey::kLongestTown);
    if (!reading.country.empty()) {
      add_to(figures.countries, countries, reading.country, record.counts);
    } else {
      add_counts(figures.without_region, record.counts);
    }
  });
  rank(figures.regions);
  rank(figures.countries);
  return figures;
}

BulletinSummary write_regions_bulletin(const std::string& path, const RegionFigures& figures,
                                       Dialect dialect, const PageTexts& texts) {
  std::vector<std::string> lines;
  for (const std::vector<RegionRow>* rows : {&figures.regions, &figures.countries}) {
    for (const RegionRow& row : *rows) lines.push_back(row_line(row.name, row.counts));
  }
  if (figures.without_region.users != 0) {
    lines.push_back(row_line(kWithoutRegionRow, figures.without_region));
  }
  return write_bulletin_of_lines(path, lines, dialect, "Callers by region", "Region", texts);
}

}  // namespace marvol::bulletin
