#include "run/run_sequence.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "bulletin/pages.h"
#include "bulletin/ranked_list.h"
#include "bulletin/region_figures.h"
#include "bulletin/region_map.h"
#include "hosts/board_name.h"
#include "hosts/native_users_file.h"
#include "hosts/user_source.h"
#include "platform/cores.h"
#include "platform/counted.h"
#include "platform/dos_name.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/printable.h"
#include "platform/replacing_file.h"
#include "platform/run_lock.h"
#include "platform/run_lock_record.h"
#include "platform/step_times.h"
#include "run/configuration.h"
#include "run/exports.h"
#include "run/kept_apart.h"
#include "run/page_texts.h"
#include "tally/survey.h"
#include "tally/tally_file.h"
#include "tally/town_merge.h"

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

void delete_work_files(const platform::RunLock& lock) {
  lock.confirm();
  platform::delete_file(bulletin::kSecondListFileName);
  platform::delete_file(bulletin::kFirstListFileName);
  platform::delete_file(survey::kTallyFileName);
}

// As many threads as the process has cores, the calling thread one of them.
std::size_t survey_threads() { return platform::usable_cores(); }

// The one line that says what a normal run did, e.g. "2000 users read, 1987 counted, 150 towns;
// 150 rows in 10 pages written to TOWNS.BBS" ("user.tab: 2000 users read, ..." for the other
// hosts); the path is made safe to print. With --since DAYS
// it says how many users that left out ("..., 1987 counted, 12 left out by --since 30, ..."); with
// the board's regions asked for, how many users took one ("..., 150 towns, 12 users given a
// region by the board's callers; ...").
std::string summary_line(const survey::SurveySummary& survey, const survey::Host& host,
                         const std::optional<survey::TownMergeSummary>& merge,
                         const bulletin::BulletinSummary& bulletin,
                         const std::string& bulletin_names, std::optional<std::uint32_t> since,
                         bool region_from_board, std::string_view done = "written to") {
  std::string left_out =
      survey.users_left_out > 0 ? std::to_string(survey.users_left_out) + " left out, " : "";
  if (since) {
    left_out += std::to_string(survey.users_not_recent) + " left out by --since " +
                std::to_string(*since) + ", ";
  }
  // A host of several files (Synchronet's user.tab and user.dat) reads one: the line starts with
  // its name. The native host's line stays as its sysops' logs and scripts know it.
  const std::string read_from = host.kind == survey::HostKind::kNative
                                    ? ""
                                    : platform::printable(survey.users_path.substr(
                                          platform::directory_of(survey.users_path).size())) +
                                          ": ";
  return read_from + platform::counted(survey.users_read, "user") + " read, " +
         std::to_string(survey.users_counted) + " counted, " + left_out +
         platform::counted(merge ? merge->towns : survey.towns, "town") +
         (merge && region_from_board ? ", " + platform::counted(merge->users_given_region, "user") +
                                           " given a region by the board's callers"
                                     : "") +
         "; " + platform::counted(bulletin.rows, "row") + " in " +
         platform::counted(bulletin.pages, "page") + " " + std::string(done) + " " + bulletin_names;
}

// Runs one step of the run: memory that runs out in it is a failure naming the step ("out of
// memory while writing the bulletin"), not a bare "out of memory".
template <class Step>
auto in_step(const char* what, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    throw Failure(std::string("out of memory while ") + what);
  }
}

// The warnings a finished survey gives: those about single records, at most ten and then how
// many more; no user was counted.
std::vector<std::string> survey_warnings(const survey::SurveySummary& survey,
                                         const survey::Host& host) {
  const survey::RecordWarnings& records = survey.record_warnings;
  std::vector<std::string> warnings;
  if (!survey.file_warning.empty()) warnings.push_back(survey.file_warning);
  warnings.insert(warnings.end(), records.shown().begin(), records.shown().end());
  if (records.total() > records.shown().size()) {
    warnings.push_back("and " +
                       platform::counted(records.total() - records.shown().size(), "more warning") +
                       " about records of " + survey.users_path);
  }
  if (survey.users_counted > 0 || survey.users_left_out > 0) return warnings;
  if (survey.users_read == 0) {
    warnings.push_back("no user was counted: " + survey.users_path + " " +
                       std::string(host.no_users));
  } else if (!host.every_record_a_caller) {
    warnings.push_back(
        "no user was counted: none of the " + platform::counted(survey.users_read, "user") +
        " of " + survey.users_path + " is an active caller" +
        (survey.users_not_recent > 0 ? " who called recently enough for --since" : "") +
        " with a level other than the excluded value of " + kConfigurationFileName + " line 4");
  } else {
    warnings.push_back("no user was counted: all " + platform::counted(survey.users_read, "user") +
                       " of " + survey.users_path + " have the excluded value of " +
                       kConfigurationFileName + " line 4 in their screening field");
  }
  return warnings;
}

// Run as root, MARVOL.CFG is looked at as opened, so that a name swapped after a look cannot
// hand root another file; and so is its directory, also where a link leads elsewhere, since
// whoever may change that directory may swap the file.
void refuse_a_configuration_others_may_change(const std::string& path,
                                              const platform::File& opened) {
  refuse_if_its_directory_others_may_change(platform::follow_own_links(path, "cannot open"), path);
  refuse_if_others_may_change(opened, path, "file");
}

}  // namespace

bulletin::Dialect form_of(const survey::Host& host) {
  // Every row names a form the bulletin knows (command_line_test.cc checks each).
  return bulletin::dialect_named(host.form).value_or(bulletin::Dialect::kNative);
}

namespace {

// A run started outside its work directory (a crontab line without its cd, in /) is told where
// it looked, before its lock is made there: only a look at the name, which touches nothing.
void refuse_a_missing_configuration(const std::string& path) {
  if (platform::path_kind(path) != platform::PathKind::kMissing ||
      platform::dangling_link_target(path)) {
    return;
  }
  throw Failure(path + ": not found in the current directory, " + current_directory() +
                ", where marvol looks for it: run marvol in the directory that holds it (in a "
                "crontab line: cd DIR && marvol)");
}

// The users directory of line 2 is put directly in front of the host's file name: one without
// its separator at the end names a file beside the directory meant. A DOS path (C:\MAIN\, as
// the host under DOSBox knows it) names nothing here; a blank after the separator is part of the
// name.
std::string line_2_hint(const std::string& users_directory, const survey::Host& host) {
  if (users_directory.empty() ||
      platform::directory_of(users_directory + "x").size() == users_directory.size()) {
    return "";
  }
  const std::string line = std::string(kConfigurationFileName) + " line 2 (\"" +
                           platform::printable(users_directory) + "\")";
  const bool dos_drive = users_directory.size() >= 3 && users_directory[1] == ':' &&
                         users_directory[2] == '\\' &&
                         ((users_directory[0] >= 'A' && users_directory[0] <= 'Z') ||
                          (users_directory[0] >= 'a' && users_directory[0] <= 'z'));
  if (dos_drive) {
    return line +
           " is a DOS path, which names no directory on this machine: write this machine's path of "
           "that directory, ending in \"/\" (with DOSBox's MOUNT C /srv/bbs, C:\\MAIN\\ is "
           "/srv/bbs/MAIN/)";
  }
  const char last = users_directory.back();
  const std::string file = host.files.front().name;
  if (last == ' ' || last == '\t') {
    return line + " ends in a blank, which is part of the name, so " + file +
           " was put after the blank: remove what follows the directory's closing \"/\"";
  }
  return line + " does not end in a directory separator such as \"/\", so " + file +
         " was put straight after it";
}

// One file a bulletin or a map is written as: its path and its form.
struct OutputFile {
  std::string path;
  bulletin::Dialect form;
};

// The bulletin's and the map's files: their base names and the extension of each file of their
// form (WWIV's form is two files, one for its ANSI callers and one for the others).
struct OutputPaths {
  std::vector<OutputFile> bulletin;
  std::vector<OutputFile> map;
  std::vector<OutputFile> regions;
};

std::vector<OutputFile> files_named(const std::string& base_name, bulletin::Dialect dialect) {
  std::vector<OutputFile> files;
  for (const bulletin::Dialect form : bulletin::files_of_form(dialect)) {
    files.push_back({base_name + std::string(bulletin::DisplayCodes(form).extension()), form});
  }
  return files;
}

OutputPaths output_paths(const Options& options, const Configuration& configuration,
                         bulletin::Dialect dialect) {
  OutputPaths paths{files_named(configuration.bulletin_base_name, dialect), {}, {}};
  if (options.map_base_name) paths.map = files_named(*options.map_base_name, dialect);
  if (options.regions_base_name) paths.regions = files_named(*options.regions_base_name, dialect);
  return paths;
}

// "A", "A and B": the files of one output for the summary line.
std::string file_names(const std::vector<OutputFile>& files) {
  std::string names;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i != 0) names += i + 1 == files.size() ? " and " : ", ";
    names += platform::printable(files[i].path);
  }
  return names;
}

// The files the run keeps as its own, known before it starts: the work files and the lock.
void add_own_files(KeptApart& files) {
  for (const char* work_file :
       {survey::kTallyFileName, bulletin::kFirstListFileName, bulletin::kSecondListFileName}) {
    files.add_input({work_file, work_file, std::string("the work file ") + work_file});
  }
  files.add_input({platform::kRunLockFileName, platform::kRunLockFileName,
                   std::string("the run's lock file ") + platform::kRunLockFileName});
}

// Every file the run writes, each under the name the sysop gave it.
void add_outputs(KeptApart& files, const Options& options, const OutputPaths& paths) {
  for (const OutputFile& file : paths.bulletin) {
    const std::string& bulletin = file.path;
    files.add_output(
        {bulletin, std::string(kConfigurationFileName) + " line 3 (" + bulletin + ")",
         "the bulletin of " + std::string(kConfigurationFileName) + " line 3 (" + bulletin + ")"});
  }
  for (const OutputFile& file : paths.map) {
    const std::string& map = file.path;
    files.add_output({map, "--map " + *options.map_base_name,
                      "the map of --map " + *options.map_base_name + " (" + map + ")"});
  }
  for (const OutputFile& file : paths.regions) {
    const std::string& regions = file.path;
    files.add_output(
        {regions, "--regions " + *options.regions_base_name,
         "the regions bulletin of --regions " + *options.regions_base_name + " (" + regions + ")"});
  }
  for (const ExportTarget& target : options.exports) {
    files.add_output(
        {target.path, "--export " + target.path, "the export --export " + target.path});
  }
  if (options.regions_export) {
    files.add_output({*options.regions_export, "--export-regions " + *options.regions_export,
                      "the export --export-regions " + *options.regions_export});
  }
}

// The earliest last call --since DAYS lets count: DAYS whole days before the run.
std::optional<std::int64_t> oldest_call(std::chrono::system_clock::time_point run_time,
                                        std::optional<std::uint32_t> days) {
  if (!days) return std::nullopt;
  const auto run_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(run_time.time_since_epoch()).count();
  return static_cast<std::int64_t>(run_seconds) - std::int64_t{*days} * 86'400;
}

// A directory of the check's own for its work files, in the system's temporary directory (no
// other account may write there), removed with all it holds when the check ends.
class PrivateDirectory {
 public:
  PrivateDirectory() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
      throw Failure("--check: no temporary directory for its work files: " + error.message());
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path path = base / ("marvol-check-" + std::to_string(random()));
      if (std::filesystem::create_directory(path, error)) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
        path_ = path.string();
        return;
      }
    }
    throw Failure("--check: cannot make a directory for its work files in " + base.string() +
                  (error ? ": " + error.message() : ""));
  }
  ~PrivateDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What a check has found before its survey.
struct CheckedRun {
  const survey::Host& host;
  const survey::SurveyInputs& survey;
  const survey::TownMergeRules& merge_rules;
  const OutputPaths& paths;
  bool nobody_page;  // a run that counted nobody would write the page that says so
};

// "TOWNS.BBS (synchronet form), MAP.BBS (the map)": what the run would write.
std::string outputs_named(const Options& options, const OutputPaths& paths) {
  std::string names;
  const auto add = [&names](const std::vector<OutputFile>& files, const std::string& what) {
    for (const OutputFile& file : files) {
      names += (names.empty() ? "" : ", ") + platform::printable(file.path) + " (" + what + ", " +
               std::string(bulletin::dialect_name(file.form)) + " form)";
    }
  };
  add(paths.bulletin, "the bulletin");
  add(paths.map, "the map");
  add(paths.regions, "the regions");
  for (const ExportTarget& target : options.exports) {
    names += ", " + platform::printable(target.path) + " (an export)";
  }
  if (options.regions_export) {
    names += ", " + platform::printable(*options.regions_export) + " (the regions' export)";
  }
  if (options.log_path) names += ", " + platform::printable(*options.log_path) + " (the log)";
  return names;
}

// The rest of a check: the survey and the merge of towns as the run does them, on work files in
// a directory of the check's own, then what the run would write; no output is touched.
std::string check_run(platform::Console& console, const Options& options, const WarningSink& warn,
                      const CheckedRun& run) {
  const PrivateDirectory work;
  survey::SurveyInputs inputs = run.survey;
  inputs.tally_path = work.path() + "/" + survey::kTallyFileName;
  inputs.other_work_files = {};
  // Every warning, not only the first ten a run shows.
  inputs.warnings_shown = survey::RecordWarnings::kAll;
  const survey::SurveySummary survey = survey::run_survey(inputs);
  for (const std::string& warning : survey_warnings(survey, run.host)) warn(warning);
  std::optional<survey::TownMergeSummary> merged;
  if (run.merge_rules.merge_spellings || run.merge_rules.region_from_board ||
      run.host.merges_towns) {
    merged = in_step("merging the spellings of towns",
                     [&] { return survey::merge_towns(inputs.tally_path, run.merge_rules); });
    for (const std::string& warning : merged->warnings) warn(warning);
  }
  bulletin::BulletinSummary bulletin;
  bulletin.rows = std::min<std::uint64_t>(merged ? merged->towns : survey.towns,
                                          options.top.value_or(bulletin::kAllRows));
  bulletin.pages = (bulletin.rows + bulletin::kRowsPerPage - 1) / bulletin::kRowsPerPage;
  if (survey.users_counted == 0 && run.nobody_page) bulletin.pages = 1;
  console.write_line("Check only: no file was written, created, locked or deleted");
  console.write_line("Read: " + platform::printable(survey.users_path));
  console.write_line("Would write: " + outputs_named(options, run.paths));
  std::string summary =
      summary_line(survey, run.host, merged, bulletin, file_names(run.paths.bulletin),
                   options.since_days, run.merge_rules.region_from_board, "would be written to");
  console.write_line(summary);
  return summary;
}

}  // namespace

std::string run_all(platform::Console& console, const Options& options, const WarningSink& warn,
                    std::chrono::system_clock::time_point run_time, RunFiles* found) {
  RunFiles own;
  RunFiles& run_files = found != nullptr ? *found : own;
  // Each file goes in as soon as it is known, so that a failure on the way can still be logged
  // where the log is none of them.
  KeptApart& files = run_files.kept_apart;
  add_own_files(files);
  // A check appends to no log, not even the reason of a failure.
  if (options.log_path && !options.check) {
    run_files.log = RunLog(*options.log_path, platform::local_time_text(run_time));
  }
  platform::step_done("started");
  if (!options.check) show_start_up_screen(console);
  // Names off DOS media often come in lower case: a sole "marvol.cfg" stands in for a missing
  // MARVOL.CFG.
  const std::string configuration_path = platform::dos_name(kConfigurationFileName);
  files.add_input({configuration_path, configuration_path,
                   "the configuration file (" + configuration_path + ")"});
  refuse_a_missing_configuration(configuration_path);
  refuse_if_others_may_change(".", "the work directory " + current_directory(), "directory");
  // Before any file is touched: a second run started meanwhile (an overlapping scheduled job)
  // would empty this run's work files under it.
  // A check locks nothing: it writes nothing another run could disturb.
  std::optional<platform::RunLock> held_lock;
  if (!options.check) held_lock.emplace("");
  const Configuration configuration =
      read_configuration(configuration_path, [&configuration_path](const platform::File& opened) {
        refuse_a_configuration_others_may_change(configuration_path, opened);
      });
  const survey::Host& host = survey::host_of(options.host.value_or(survey::HostKind::kNative));
  // The form the host shows, unless --dialect chose another.
  const bulletin::Dialect dialect = options.dialect.value_or(form_of(host));
  const OutputPaths paths = output_paths(options, configuration, dialect);
  add_outputs(files, options, paths);
  const std::string users_path = survey::find_host_users_file(
      host, configuration.users_directory,
      {[&host](const std::string& directory) { return line_2_hint(directory, host); },
       [&host](const std::string& directory) { return survey::other_host_hint(directory, host); }});
  files.add_input({users_path, users_path, "the users file (" + users_path + ")"});
  // What else the host's reader reads: the files beside the users directory, and those its
  // options name.
  for (const char* beside : host.more_files_read) {
    const std::string path = platform::dos_name(configuration.users_directory + beside);
    files.add_input({path, path, "the " + std::string(host.name) + " file " + path});
  }
  for (const survey::HostOption& option : host.options) {
    const auto given = options.host_options.find(option.name);
    if (!option.names_a_file_read || given == options.host_options.end()) continue;
    const std::string label = "--" + std::string(option.name) + " " + given->second;
    files.add_input({given->second, label, "the file of " + label});
  }
  if (options.board_name_from_host) {
    const std::string path = survey::board_name_path(host, configuration.users_directory);
    files.add_input(
        {path, path, "the " + std::string(host.name) + " configuration (" + path + ")"});
  }
  // Before any file is touched: no output may destroy an input or another output, and the log
  // may be none of them.
  files.refuse_any_misplaced();
  if (!options.check) run_files.log.open(files);
  bulletin::PageTexts page_texts;
  page_texts.board_name = options.board_name_from_host
                              ? survey::read_board_name(host, configuration.users_directory)
                              : options.board_name.value_or("");
  std::size_t next_output = 0;
  // A run that was killed while it wrote the bulletin left its temporary file; this run holds
  // the lock, so no run of this directory is writing one now.
  if (!options.check) {
    for (const OutputFile& file : paths.bulletin) {
      platform::remove_left_temporaries_beside(file.path);
    }
  }
  // The native host keeps the table its bulletins always had; the other hosts have no earlier
  // bulletin to keep, and their sums are exact.
  const survey::AreaCodeTable area_codes = options.area_codes.value_or(host.area_codes);
  const ExcludedValue excluded = excluded_value(configuration);
  const survey::CountWidth count_width = options.wide_counts || host.exact_sums
                                             ? survey::CountWidth::kWide
                                             : survey::CountWidth::kSixteenBits;
  // The towns as the host's users file holds them.
  const survey::TallyText tally_text =
      host.utf8_text ? survey::TallyText::kUtf8 : survey::TallyText::kCp437;
  platform::step_done("configuration read, files checked");
  survey::SurveyInputs survey_inputs{
      .host = &host,
      .users_directory = configuration.users_directory,
      .excluded_value = excluded.value,
      .excluded_value_failure = excluded.failure,
      .threads = survey_threads(),
      .area_codes = area_codes,
      .count_width = count_width,
      .other_work_files = {bulletin::kFirstListFileName, bulletin::kSecondListFileName},
      .oldest_call = oldest_call(run_time, options.since_days),
      .host_options = options.host_options,
      .more_excluded_levels = options.excluded_levels,
      .excluded_users = options.excluded_users};
  const survey::TownMergeRules merge_rules{
      .merge_spellings = options.merge_spellings.value_or(host.merges_towns),
      .region_from_board = options.region_from_board.value_or(host.merges_towns),
      .towns_as_typed = host.location_width == 0,
      .area_codes = area_codes,
      .count_width = count_width,
      .text = tally_text};
  if (options.check) {
    return check_run(console, options, warn,
                     CheckedRun{host, survey_inputs, merge_rules, paths,
                                host.says_nobody_counted || options.empty_page});
  }
  const platform::RunLock& one_run_at_a_time = *held_lock;
  // After each step, and before the next makes or reads a work file: the run still holds its
  // lock, and its work files are the ones it made (see run_lock.h).
  one_run_at_a_time.confirm();
  const survey::SurveySummary survey = survey::run_survey(survey_inputs);
  for (const std::string& warning : survey_warnings(survey, host)) warn(warning);
  platform::step_done("survey's memory given back");
  one_run_at_a_time.confirm();
  std::optional<survey::TownMergeSummary> merged;
  if (merge_rules.merge_spellings || merge_rules.region_from_board || host.merges_towns) {
    merged = in_step("merging the spellings of towns",
                     [&] { return survey::merge_towns(survey::kTallyFileName, merge_rules); });
    for (const std::string& warning : merged->warnings) warn(warning);
    platform::step_done("towns merged");
  }
  if (options.stamp) {
    page_texts.stamp =
        stamp_text(survey.users_counted, merged ? merged->towns : survey.towns, run_time);
  }
  if (survey.users_counted == 0 && (host.says_nobody_counted || options.empty_page)) {
    page_texts.no_rows = nobody_counted_lines(survey, host, options.since_days);
  }
  in_step("ordering the towns", [dialect, tally_text] {
    bulletin::build_ranked_list(bulletin::DisplayCodes(dialect).at_signs(), tally_text);
  });
  platform::step_done("ranked list written (CITY1.DAT, CITY2.DAT)");
  one_run_at_a_time.confirm();
  // Each output again just before it is written: the work files are there now, so a link to one
  // of them that led nowhere at the start is found by the file.
  bulletin::BulletinSummary bulletin;
  for (const OutputFile& file : paths.bulletin) {
    files.refuse_misplaced(next_output++);
    bulletin = in_step("writing the bulletin", [&] {
      return bulletin::write_bulletin(file.path, file.form,
                                      options.top.value_or(bulletin::kAllRows), page_texts);
    });
  }
  platform::step_done("bulletin written and put in place");
  // After the bulletin: a map that cannot be written leaves the bulletin complete.
  for (const OutputFile& file : paths.map) {
    files.refuse_misplaced(next_output++);
    in_step("writing the map", [&] {
      bulletin::write_map_bulletin(file.path, survey::kTallyFileName, file.form,
                                   page_texts.board_name);
    });
  }
  // The figures per region, where asked for: the JSON exports then hold them too.
  std::optional<bulletin::RegionFigures> regions;
  if (!paths.regions.empty() || options.regions_export) {
    regions = in_step("summing the regions", [tally_text] {
      return bulletin::region_figures(survey::kTallyFileName, tally_text);
    });
  }
  for (const OutputFile& file : paths.regions) {
    files.refuse_misplaced(next_output++);
    in_step("writing the regions bulletin",
            [&] { bulletin::write_regions_bulletin(file.path, *regions, file.form, page_texts); });
  }
  const bulletin::RunFacts facts{run_time, area_codes};
  const bulletin::ByteOrderMark csv_mark =
      options.csv_bom ? bulletin::ByteOrderMark::kWith : bulletin::ByteOrderMark::kWithout;
  in_step("writing the exports", [&] {
    write_exports(options.exports, bulletin::list_files_in(""), tally_text, facts, csv_mark,
                  regions ? &*regions : nullptr, [&files, &next_output](const ExportTarget&) {
                    files.refuse_misplaced(next_output++);
                  });
    if (options.regions_export) {
      files.refuse_misplaced(next_output++);
      bulletin::write_regions_csv_export(*options.regions_export, *regions, facts, csv_mark);
    }
  });
  platform::step_done("map and exports written");
  delete_work_files(one_run_at_a_time);
  platform::step_done("work files deleted");
  show_closing_message(console);
  std::string summary = summary_line(survey, host, merged, bulletin, file_names(paths.bulletin),
                                     options.since_days, merge_rules.region_from_board);
  if (!paths.map.empty()) summary += "; map written to " + file_names(paths.map);
  if (!paths.regions.empty()) summary += "; regions written to " + file_names(paths.regions);
  for (std::size_t i = 0; i < options.exports.size(); ++i) {
    summary +=
        (i == 0 ? "; towns exported to " : ", ") + platform::printable(options.exports[i].path);
  }
  if (options.regions_export) {
    summary += "; regions exported to " + platform::printable(*options.regions_export);
  }
  console.write_line(platform::local_time_text(run_time) + " " + summary);
  return summary;
}

void show_error_exit(platform::Console& console) {
  console.write_line("");
  console.set_colour(kLightRed, kBlack);
  console.write_line("Error!");
}

}  // namespace marvol::run
