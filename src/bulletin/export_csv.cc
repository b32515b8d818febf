#include "bulletin/export_csv.h"

#include <algorithm>

#include "bulletin/output_directory.h"
#include "bulletin/utf8_text.h"
#include "platform/cp437.h"
#include "platform/text_writer.h"
#include "platform/utc_time.h"

namespace marvol::bulletin {

namespace {

// A spreadsheet takes a cell beginning with one of these for a formula (tab and CR as well:
// some strip them and read what follows).
bool starts_like_a_formula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace

std::string csv_field(std::string_view utf8) {
  std::string text;
  if (starts_like_a_formula(utf8)) text = "'";
  // A control byte as the bulletin shows it: many programs reading CSV split rows at a line
  // feed or carriage return even between quotes, and a terminal obeys an escape.
  for (const char byte : utf8) text += is_control(byte) ? '?' : byte;
  // Blanks at either end are quoted too, so that no program reading the file trims them.
  const bool quoted =
      std::any_of(text.begin(), text.end(), [](char byte) { return byte == ',' || byte == '"'; }) ||
      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return text;
  std::string field = "\"";
  for (const char byte : text) {
    if (byte == '"') field += '"';
    field += byte;
  }
  field += '"';
  return field;
}

namespace {

void append_counts(std::string& line, const survey::TallyCounts& counts) {
  for (const std::int64_t count :
       {counts.users, counts.calls, counts.messages, counts.uploads, counts.downloads}) {
    line += ',';
    line += std::to_string(count);
  }
}

}  // namespace

void write_regions_csv_export(const std::string& path, const RegionFigures& figures,
                              const RunFacts& run, ByteOrderMark mark) {
  require_directory_of(path);
  platform::ReplacingTextWriter csv(path);
  if (mark == ByteOrderMark::kWith) csv.write("\xEF\xBB\xBF");
  csv.write_line("list,rank,name,region_code,users,calls,messages,uploads,downloads,run_time");
  const std::string run_time = platform::utc_time_text(run.time);
  const struct {
    const char* list;
    const std::vector<RegionRow>& rows;
  } lists[] = {{"region", figures.regions}, {"country", figures.countries}};
  for (const auto& [list, rows] : lists) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string line = std::string(list) + "," + std::to_string(i + 1) + "," +
                         csv_field(platform::utf8_from_cp437(rows[i].name)) + "," +
                         std::string(region_code(run, rows[i].name));
      append_counts(line, rows[i].counts);
      csv.write_line(line + "," + run_time);
    }
  }
  std::string line = "none,,,";
  append_counts(line, figures.without_region);
  csv.write_line(line + "," + run_time);
  csv.commit();
}

void write_csv_export(const std::string& path, const RankedTowns& towns, const RunFacts& run,
                      ByteOrderMark mark) {
  require_directory_of(path);
  platform::ReplacingTextWriter csv(path);
  if (mark == ByteOrderMark::kWith) csv.write("\xEF\xBB\xBF");
  csv.write_line("rank,town,region,region_code,users,calls,messages,uploads,downloads,run_time");
  const std::string run_time = platform::utc_time_text(run.time);
  std::string line;
  for (std::uint64_t rank = 1; rank <= towns.size(); ++rank) {
    const survey::TallyRecord town = towns.town(rank);
    const survey::TallyCounts& counts = town.counts;
    line = std::to_string(rank);
    line += ',';
    line += csv_field(town.town);
    line += ',';
    line += csv_field(town.region);
    line += ',';
    line += region_code(run, town.region);
    for (const std::int64_t count :
         {counts.users, counts.calls, counts.messages, counts.uploads, counts.downloads}) {
      line += ',';
      line += std::to_string(count);
    }
    line += ',';
    line += run_time;
    csv.write_line(line);
  }
  csv.commit();
}

}  // namespace marvol::bulletin
