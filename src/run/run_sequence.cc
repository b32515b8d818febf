#include "run/run_sequence.h"

#include "bulletin/pages.h"
#include "bulletin/ranked_list.h"
#include "platform/file_system.h"
#include "run/configuration.h"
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

}  // namespace

void run_all(platform::Console& console) {
  show_start_up_screen(console);
  const Configuration configuration = read_configuration();
  survey::run_survey(configuration.users_directory, configuration.excluded_value);
  bulletin::build_ranked_list();
  bulletin::write_bulletin(configuration.bulletin_base_name);
  delete_work_files();
  show_closing_message(console);
}

void show_error_exit(platform::Console& console) {
  console.write_line("");
  console.set_colour(kLightRed, kBlack);
  console.write_line("Error!");
}

}  // namespace marvol::run
