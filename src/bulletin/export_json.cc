/*
 * Builds the JSON text by joining strings and hands it to a replacing writer piece by piece. The
 * helpers return members, objects or arrays without the separators around them, so commas and line
 * breaks belong to the caller. Names and text values pass through json_string(), which expects
 * UTF-8: region and country names are converted from code page 437 here, while town records are
 * used as RankedTowns gives them.
 */
#include "bulletin/export_json.h"

#include <cstdio>

#include "bulletin/output_directory.h"
#include "bulletin/utf8_text.h"
#include "platform/cp437.h"
#include "platform/text_writer.h"
#include "platform/utc_time.h"

namespace marvol::bulletin {
namespace {

std::string member(std::string_view name, std::int64_t value) {
  return json_string(name) + ": " + std::to_string(value);
}

std::string member(std::string_view name, std::string_view utf8) {
  return json_string(name) + ": " + json_string(utf8);
}

std::string totals_object(const TownTotals& totals) {
  return "{" + member("towns", static_cast<std::int64_t>(totals.towns)) + ", " +
         member("users", totals.users) + ", " + member("calls", totals.calls) + ", " +
         member("messages", totals.messages) + ", " + member("uploads", totals.uploads) + ", " +
         member("downloads", totals.downloads) + "}";
}

std::string town_object(std::uint64_t rank, const survey::TallyRecord& town, const RunFacts& run) {
  const survey::TallyCounts& counts = town.counts;
  return "{" + member("rank", static_cast<std::int64_t>(rank)) + ", " + member("town", town.town) +
         ", " + member("region", town.region) + ", " +
         member("region_code", region_code(run, town.region)) + ", " +
         member("users", counts.users) + ", " + member("calls", counts.calls) + ", " +
         member("messages", counts.messages) + ", " + member("uploads", counts.uploads) + ", " +
         member("downloads", counts.downloads) + "}";
}

// Returned without braces, so that it can follow a row's other members or stand alone in the
// "without_region" object.
std::string counts_members(const survey::TallyCounts& counts) {
  return member("users", counts.users) + ", " + member("calls", counts.calls) + ", " +
         member("messages", counts.messages) + ", " + member("uploads", counts.uploads) + ", " +
         member("downloads", counts.downloads);
}

// The rows of one list of the figures per region, each named by name_member.
std::string rows_array(const std::vector<RegionRow>& rows, std::string_view name_member,
                       const RunFacts* run) {
  std::string text = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The comma goes in front of the second and later rows, so none trails after the last.
    text += i == 0 ? "\n  {" : ",\n  {";
    // The rank is the row's position, so rows must arrive already in rank order.
    text += member("rank", static_cast<std::int64_t>(i + 1)) + ", " +
            member(name_member, platform::utf8_from_cp437(rows[i].name)) + ", ";
    // Countries are passed with a null run and so get no code.
    if (run != nullptr) text += member("region_code", region_code(*run, rows[i].name)) + ", ";
    text += counts_members(rows[i].counts) + "}";
  }
  return text + (rows.empty() ? "]" : "\n ]");
}

}  // namespace

std::string json_string(std::string_view utf8) {
  std::string text = "\"";
  for (const char byte : utf8) {
    if (byte == '"' || byte == '\\') {
      text += '\\';
      text += byte;
    } else if (is_control(byte)) {
      // Six characters of an escape and the closing NUL.
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(byte));
      text += escape;
    } else {
      text += byte;
    }
  }
  text += '"';
  return text;
}

void write_json_export(const std::string& path, const RankedTowns& towns, const RunFacts& run,
                       const RegionFigures* regions) {
  // Comes before the writer is made, so a missing directory fails before any output is begun.
  require_directory_of(path);
  platform::ReplacingTextWriter json(path);
  json.write("{" + member("run_time", platform::utc_time_text(run.time)) + ",\n " +
             member("area_code_table", survey::area_code_table_name(run.area_codes)) + ",\n " +
             json_string("totals") + ": " + totals_object(towns.totals()) + ",\n " +
             json_string("towns") + ": [");
  for (std::uint64_t rank = 1; rank <= towns.size(); ++rank) {
    json.write(rank == 1 ? "\n  " : ",\n  ");
    json.write(town_object(rank, towns.town(rank), run));
  }
  json.write(towns.size() == 0 ? "]" : "\n ]");
  // Without figures the three members are left out, not written empty.
  if (regions != nullptr) {
    json.write(",\n " + json_string("regions") + ": " +
               rows_array(regions->regions, "region", &run) + ",\n " + json_string("countries") +
               ": " + rows_array(regions->countries, "country", nullptr) + ",\n " +
               json_string("without_region") + ": {" + counts_members(regions->without_region) +
               "}");
  }
  json.write("}\n");
  // A failure before this point skips the commit, and the earlier file stays.
  json.commit();
}

}  // namespace marvol::bulletin
