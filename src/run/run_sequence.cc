#include "run/run_sequence.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "bulletin/pages.h"
#include "bulletin/ranked_list.h"
#include "bulletin/region_map.h"
#include "platform/cores.h"
#include "platform/counted.h"
#include "platform/dos_name.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "platform/replacing_file.h"
#include "platform/run_lock.h"
#include "run/configuration.h"
#include "run/exports.h"
#include "survey/survey.h"
#include "survey/tally_file.h"

namespace marvol::run {
namespace {

constexpr int kBlack = 0;
constexpr int kCyan = 3;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kBrightWhite = 15;
constexpr int kBlinkingBrightWhite = 31;

void show_start_up_screen(platform::Console& console) {
  console.clear_screen();
  console.set_colour(kYellow, kBlack);
  console.write_line(kProgramTitle);
  console.set_colour(kCyan, kBlack);
  console.write_line(kCreditLine);
  console.set_colour(kBlinkingBrightWhite, kBlack);
  console.write_line("");
  console.write_line("Working...");
}

void show_closing_message(platform::Console& console) {
  console.set_cursor(4, 1);
  console.set_colour(kBrightWhite, kBlack);
  // As wide as "Working...", so no character of it stays visible.
  console.write_line("Done...   ");
  console.set_colour(kBrightWhite, kBlack);
}

void delete_work_files() {
  platform::delete_file(bulletin::kSecondListFileName);
  platform::delete_file(bulletin::kFirstListFileName);
  platform::delete_file(survey::kTallyFileName);
}

// As many reading threads as the process has cores; with one core the calling thread reads
// between its tallies, where a thread of its own would only wait its turn on the same core.
std::size_t survey_readers() {
  const std::size_t cores = platform::usable_cores();
  return cores > 1 ? cores : 0;
}

// The one line that says what a normal run did, e.g. "2000 users read, 1987 counted, 150 towns;
// 150 rows in 10 pages written to TOWNS.BBS"; the path is made safe to print.
std::string summary_line(const survey::SurveySummary& survey,
                         const bulletin::BulletinSummary& bulletin,
                         const std::string& bulletin_path) {
  return platform::counted(survey.users_read, "user") + " read, " +
         std::to_string(survey.users_counted) + " counted, " +
         platform::counted(survey.towns, "town") + "; " + platform::counted(bulletin.rows, "row") +
         " in " + platform::counted(bulletin.pages, "page") + " written to " +
         platform::printable(bulletin_path);
}

// The warnings a finished survey gives: the users file does not exist, no user was counted.
std::vector<std::string> survey_warnings(const survey::SurveySummary& survey) {
  if (!survey.users_file_found) {
    return {survey.users_path + " does not exist (nor does a name differing from it only in " +
            "case), so no user was read; the bulletin is empty"};
  }
  if (survey.users_counted > 0) return {};
  if (survey.users_read == 0) {
    return {"no user was counted: " + survey.users_path + " holds no whole 1024-byte record"};
  }
  return {"no user was counted: all " + platform::counted(survey.users_read, "user") + " of " +
          survey.users_path + " have the excluded value of " + kConfigurationFileName +
          " line 4 in their screening field"};
}

// The map written over the bulletin, by its very name or any other that leads to the same file
// ("./TOWNS", a link to it), would leave no bulletin.
void refuse_map_over_bulletin(const Options& options, const Configuration& configuration) {
  if (!options.map_base_name) return;
  if (platform::same_file(*options.map_base_name + ".BBS",
                          configuration.bulletin_base_name + ".BBS")) {
    throw Failure("--map " + *options.map_base_name + ": names the bulletin of " +
                  kConfigurationFileName + " line 3 (" + configuration.bulletin_base_name +
                  ".BBS); the map needs a file of its own");
  }
}

}  // namespace

void run_all(platform::Console& console, const Options& options, const WarningSink& warn) {
  const auto run_time = std::chrono::system_clock::now();
  show_start_up_screen(console);
  // Before any file is touched: a second run started meanwhile (an overlapping scheduled job)
  // would empty this run's work files under it.
  const platform::RunLock one_run_at_a_time("");
  // Names off DOS media often come in lower case: a sole "marvol.cfg" stands in for a missing
  // MARVOL.CFG.
  const Configuration configuration =
      read_configuration(platform::dos_name(kConfigurationFileName));
  // Before any file is touched: the map written over the bulletin would leave no bulletin.
  refuse_map_over_bulletin(options, configuration);
  // A run that was killed while it wrote the bulletin left its temporary file; this run holds
  // the lock, so no run of this directory is writing one now.
  platform::remove_left_temporaries_beside(configuration.bulletin_base_name + ".BBS");
  const survey::AreaCodeTable area_codes =
      options.area_codes.value_or(survey::AreaCodeTable::k1996);
  const ExcludedValue excluded = excluded_value(configuration);
  const survey::SurveySummary survey = survey::run_survey(survey::SurveyInputs{
      .users_directory = configuration.users_directory,
      .excluded_value = excluded.value,
      .excluded_value_failure = excluded.failure,
      .readers = survey_readers(),
      .area_codes = area_codes,
      .count_width =
          options.wide_counts ? survey::CountWidth::kWide : survey::CountWidth::kSixteenBits,
      .other_work_files = {bulletin::kFirstListFileName, bulletin::kSecondListFileName}});
  for (const std::string& warning : survey_warnings(survey)) warn(warning);
  bulletin::build_ranked_list();
  const bulletin::BulletinSummary bulletin = bulletin::write_bulletin(
      configuration.bulletin_base_name, options.top.value_or(bulletin::kAllRows));
  // After the bulletin: a map that cannot be written leaves the bulletin complete.
  if (options.map_base_name) {
    // Again now that the bulletin exists: a name the system takes for the bulletin's only once
    // it is there (another case on a file system that ignores case) is found by the file.
    refuse_map_over_bulletin(options, configuration);
    bulletin::write_map_bulletin(*options.map_base_name + ".BBS", survey::kTallyFileName);
  }
  write_exports(
      options.exports, bulletin::list_files_in(""),
      bulletin::RunFacts{run_time, std::string(survey::area_code_table_name(area_codes))});
  delete_work_files();
  show_closing_message(console);
  std::string summary = summary_line(survey, bulletin, configuration.bulletin_base_name + ".BBS");
  if (options.map_base_name) {
    summary += "; map written to " + platform::printable(*options.map_base_name + ".BBS");
  }
  for (std::size_t i = 0; i < options.exports.size(); ++i) {
    summary +=
        (i == 0 ? "; towns exported to " : ", ") + platform::printable(options.exports[i].path);
  }
  console.write_line(summary);
}

void show_error_exit(platform::Console& console) {
  console.write_line("");
  console.set_colour(kLightRed, kBlack);
  console.write_line("Error!");
}

}  // namespace marvol::run
