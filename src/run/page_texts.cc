/*
 * Words the texts a bulletin shows beside its rows: the stamp and the reasons why nobody was
 * counted. Both build on grouped_count(), which adds a noun to the figure from grouped(). Nothing
 * is kept between calls.
 */
#include "run/page_texts.h"

#include "platform/local_time.h"
#include "run/configuration.h"

namespace marvol::run {

std::string grouped(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left, this one included, are a multiple of three: 1931 gets
    // one at i = 1, with three left. The test of i keeps 193 from becoming ",193".
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

namespace {

// The noun must take a plain s: "1 user", but "0 users".
std::string grouped_count(std::uint64_t count, std::string_view thing) {
  return grouped(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

}  // namespace

std::string stamp_text(std::uint64_t callers, std::uint64_t towns,
                       std::chrono::system_clock::time_point run_time) {
  // The local date and time text starts with the date, "2027-01-03T04:30:01+01:00".
  return grouped_count(callers, "caller") + " in " + grouped_count(towns, "town") + ", " +
         platform::local_time_text(run_time).substr(0, 10);
}

std::vector<std::string> nobody_counted_lines(const survey::SurveySummary& survey,
                                              const survey::Host& host,
                                              std::optional<std::uint32_t> since) {
  std::vector<std::string> lines{"No callers counted:"};
  if (survey.users_read == 0) {
    lines.push_back("the board has no users yet");
    return lines;
  }
  if (survey.users_not_recent > 0) {
    lines.push_back(grouped_count(survey.users_not_recent, "user") + " left out by --since " +
                    std::to_string(since.value_or(0)));
  }
  if (survey.users_left_out > 0) {
    lines.push_back(grouped_count(survey.users_left_out, "user") +
                    " left out: their figures would take a town's counts out of range");
  }
  // Whoever no other figure explains: 1000 read, 0 counted, 900 not recent and 40 left out leave
  // 60. The three may not exceed users_read, or the unsigned result wraps round.
  const std::uint64_t screened =
      survey.users_read - survey.users_counted - survey.users_not_recent - survey.users_left_out;
  if (screened > 0) {
    const std::string line_4 = std::string(kConfigurationFileName) + " line 4";
    lines.push_back(grouped_count(screened, "user") +
                    (host.every_record_a_caller ? " screened by " + line_4
                     : host.has_levels
                         ? " not active callers, or of the level " + line_4 + " leaves out"
                         : " not active callers"));
  }
  return lines;
}

}  // namespace marvol::run
