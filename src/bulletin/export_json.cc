#include "bulletin/export_json.h"

#include <cstdio>

#include "bulletin/output_directory.h"
#include "bulletin/utf8_text.h"
#include "platform/text_writer.h"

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

std::string town_object(std::uint64_t rank, const survey::TallyRecord& town) {
  const survey::TallyCounts& counts = town.counts;
  return "{" + member("rank", static_cast<std::int64_t>(rank)) + ", " +
         member("town", utf8_from_code_page_437(town.town)) + ", " +
         member("region", utf8_from_code_page_437(town.region)) + ", " +
         member("users", counts.users) + ", " + member("calls", counts.calls) + ", " +
         member("messages", counts.messages) + ", " + member("uploads", counts.uploads) + ", " +
         member("downloads", counts.downloads) + "}";
}

}  // namespace

std::string json_string(std::string_view utf8) {
  std::string text = "\"";
  for (const char byte : utf8) {
    if (byte == '"' || byte == '\\') {
      text += '\\';
      text += byte;
    } else if (is_control(byte)) {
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

std::string utc_time_text(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(time);
  const auto day = floor<days>(seconds);
  const year_month_day date(day);
  const hh_mm_ss clock(seconds - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

void write_json_export(const std::string& path, const RankedTowns& towns, const RunFacts& run) {
  require_directory_of(path);
  platform::ReplacingTextWriter json(path);
  json.write("{" + member("run_time", utc_time_text(run.time)) + ",\n " +
             member("area_code_table", run.area_code_table) + ",\n " + json_string("totals") +
             ": " + totals_object(towns.totals()) + ",\n " + json_string("towns") + ": [");
  for (std::uint64_t rank = 1; rank <= towns.size(); ++rank) {
    json.write(rank == 1 ? "\n  " : ",\n  ");
    json.write(town_object(rank, towns.town(rank)));
  }
  json.write(towns.size() == 0 ? "]}\n" : "\n ]}\n");
  json.commit();
}

}  // namespace marvol::bulletin
