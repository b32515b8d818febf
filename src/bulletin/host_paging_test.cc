// Each host's bulletin form paged the way its host pages a file to a caller (the models in
// testing/host_pagers.h): every row seen at the screen heights callers have, no prompt that
// shows nothing new, and a caller's text shown as typed but for what that host would obey.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bulletin/dialect.h"
#include "bulletin/page_lines.h"
#include "bulletin/pages.h"
#include "bulletin/ranked_list.h"
#include "bulletin/testing/host_pagers.h"
#include "platform/testing/scratch.h"
#include "tally/tally_file.h"

namespace marvol::bulletin {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using testing::Paged;
using testing::SeenScreen;

struct Place {
  std::string town;
  std::string region;
};

// The bulletin of these places in one form, made as a run makes it: a tally, the ranked list
// with the form's "@" rule, the pages. The first place has the most users, so the rows keep
// the places' order.
std::string bulletin_of(Dialect form, const std::vector<Place>& places,
                        const PageTexts& texts = {}) {
  ScratchDirectory dir;
  {
    survey::TallyFile tally(dir / "CITY.DAT");
    for (std::size_t place = 0; place < places.size(); ++place) {
      for (std::size_t user = 0; user < places.size() - place; ++user) {
        tally.add(places[place].town, places[place].region, 1, 0, 0, 0);
      }
    }
  }
  const ListFiles files = list_files_in(dir / "");
  build_ranked_list(files, DisplayCodes(form).at_signs());
  const std::string path = dir / ("TOWNS" + std::string(DisplayCodes(form).extension()));
  write_bulletin_file(path, files.second_list, kAllRows, form, texts);
  return read_bytes(path);
}

// "Town 001", "Town 002", ...: no name is part of another.
std::string town_name(std::size_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "Town %03zu", n);
  return name;
}

std::vector<Place> numbered_places(std::size_t count) {
  std::vector<Place> places;
  for (std::size_t n = 1; n <= count; ++n)
    places.push_back({town_name(n), n % 2 ? "NC" : "Ontario"});
  return places;
}

std::size_t times_on(const SeenScreen& screen, const std::string& text) {
  std::size_t times = 0;
  for (const std::string& row : screen.rows) times += row.find(text) != std::string::npos;
  return times;
}

struct HostPager {
  const char* host;
  Dialect form;
  std::function<Paged(std::string_view, int)> page;
  // Whether a row is seen on one screen only: ENiGMA½ scrolls each later piece up from the
  // prompt's row, so a screen's top row is the one above the prompt on the screen before.
  bool one_screen_a_row;
};

const HostPager kHostPagers[] = {
    {"Synchronet", Dialect::kSynchronet,
     [](std::string_view file, int height) { return testing::synchronet_paged(file, height); },
     true},
    {"ENiGMA", Dialect::kAnsi, testing::enigma_paged, false},
    {"WWIV with ANSI", Dialect::kWwiv,
     [](std::string_view file, int height) { return testing::wwiv_paged(file, height, true); },
     true},
    {"WWIV without ANSI", Dialect::kWwivPlain,
     [](std::string_view file, int height) { return testing::wwiv_paged(file, height, false); },
     true},
    {"Mystic with ANSI", Dialect::kMystic,
     [](std::string_view file, int height) { return testing::mystic_paged(file, height, true); },
     true},
    {"Mystic without ANSI", Dialect::kMysticPlain,
     [](std::string_view file, int height) { return testing::mystic_paged(file, height, false); },
     true},
};

// 70 rows: five pages, and files longer than four of ENiGMA½'s pieces at 24 and 25 lines.
TEST(HostPaging, EveryRowIsSeenAtEachHeightAndNoPromptComesTwice) {
  constexpr std::size_t kTowns = 70;
  constexpr std::size_t kPages = 5;
  const std::vector<Place> places = numbered_places(kTowns);
  for (const HostPager& pager : kHostPagers) {
    const std::string bulletin = bulletin_of(pager.form, places);
    for (const int height : {22, 23, 24, 25}) {
      // ENiGMA½ pages by the height it is given: only 24 and 25 lines are made for.
      if (pager.form == Dialect::kAnsi && height < 24) continue;
      SCOPED_TRACE(std::string(pager.host) + ", " + std::to_string(height) + " lines");
      const Paged paged = pager.page(bulletin, height);
      if (pager.form != Dialect::kAnsi) {
        EXPECT_EQ(paged.prompts, kPages - 1);
      }
      for (std::size_t n = 1; n <= kTowns; ++n) {
        const std::string town = town_name(n) + ",";
        std::size_t screens = 0;
        for (const SeenScreen& screen : paged.screens) {
          EXPECT_LE(times_on(screen, town), 1u) << town;
          screens += times_on(screen, town) != 0;
        }
        EXPECT_GE(screens, 1u) << town << " is never seen";
        if (pager.one_screen_a_row) {
          EXPECT_EQ(screens, 1u) << town;
        }
      }
      // WWIV's clear on a line of its own would leave the first row blank: the page's title bar
      // is the first row of each screen.
      if (pager.form == Dialect::kWwiv || pager.form == Dialect::kWwivPlain ||
          pager.form == Dialect::kMystic || pager.form == Dialect::kMysticPlain) {
        for (const SeenScreen& screen : paged.screens) {
          EXPECT_NE(screen.rows.front().find("Marvollenroster"), std::string::npos)
              << screen.rows.front();
        }
      }
    }
  }
}

// The stamp after the last page, and the page of a run that counted nobody, are seen whole.
TEST(HostPaging, TheStampAndTheNobodyPageAreSeen) {
  const PageTexts texts{.board_name = "Harbour Lights",
                        .stamp = "1,931 callers in 705 towns, 2027-01-03",
                        .no_rows = {"No callers counted:", "the board has no users yet"}};
  for (const HostPager& pager : kHostPagers) {
    for (const std::size_t towns : {std::size_t{0}, std::size_t{30}}) {
      const std::string bulletin = bulletin_of(pager.form, numbered_places(towns), texts);
      for (const int height : {22, 23, 24, 25}) {
        if (pager.form == Dialect::kAnsi && height < 24) continue;
        SCOPED_TRACE(std::string(pager.host) + ", " + std::to_string(towns) + " towns, " +
                     std::to_string(height) + " lines");
        const Paged paged = pager.page(bulletin, height);
        const SeenScreen& last = paged.screens.back();
        for (const std::string& text :
             {std::string("Harbour Lights"), texts.stamp,
              std::string(towns == 0 ? "the board has no users yet" : "Town 030,")}) {
          EXPECT_GE(times_on(last, text), 1u) << text;
        }
      }
    }
  }
}

// What a caller typed is shown as typed in every host's form, but for the bytes that host
// would obey, and the place reads as these hosts' callers write it. Mystic shows a "|" of its
// codes through its literal "|PI", so its callers see every town as typed; every row keeps its
// columns.
TEST(HostPaging, CallerTextIsShownAsTypedButForWhatItsHostWouldObey) {
  const std::vector<Place> places = {
      {"|04Pipe|07", "TX"},
      {"100% Dallas", "TX"},
      {"%UN Dallas", "TX"},
      {"Erie @ PA", "PA"},
      {"|cRed |[J|@N", "WA"},
      {"Miami", ""},
      {"Berlin, Germany", ""},
      {"", "CO"},
      {"", ""},
      {"|12|CL|PA|UN|DE| ||", ""},
  };
  const std::vector<std::string> wwiv_cells = {"?04Pipe?07, TX",   "100% Dallas, TX",
                                               "%UN Dallas, TX",   "Erie @ PA, PA",
                                               "|cRed ?[J?@N, WA", "Miami",
                                               "Berlin, Germany",  "(no town), CO",
                                               "(no town)",        "?12|CL|PA|UN|DE| ||"};
  const std::vector<std::string> mystic_cells = {"|04Pipe|07, TX",   "100% Dallas, TX",
                                                 "%UN Dallas, TX",   "Erie @ PA, PA",
                                                 "|cRed |[J|@N, WA", "Miami",
                                                 "Berlin, Germany",  "(no town), CO",
                                                 "(no town)",        "|12|CL|PA|UN|DE| ||"};
  // Mystic's "|NN", "|[" and "|" before a capital of its codes are codes; a "|" before a small
  // letter, "@", a blank or another "|" is not, and stays one byte.
  const std::vector<std::string> mystic_bytes = {"|PI04Pipe|PI07, TX", "|cRed |PI[J|@N, WA",
                                                 "|PI12|PICL|PIPA|PIUN|PIDE| ||"};
  const struct {
    Dialect form;
    std::vector<std::string> cells;
    std::vector<std::string> bytes;  // in the file
  } cases[] = {
      {Dialect::kSynchronet,
       {"?04Pipe?07, TX", "100% Dallas, TX", "%UN Dallas, TX", "Erie ? PA, PA", "?cRed |[J|?N, WA",
        "Miami", "Berlin, Germany", "(no town), CO", "(no town)", "?12?CL?PA?UN?DE| ||"},
       {}},
      {Dialect::kAnsi,
       {"|04Pipe|07, TX", "100% Dallas, TX", "?UN Dallas, TX", "Erie @ PA, PA", "|cRed |[J|@N, WA",
        "Miami", "Berlin, Germany", "(no town), CO", "(no town)", "|12|CL|PA|UN|DE| ||"},
       {}},
      {Dialect::kWwiv, wwiv_cells, {}},
      {Dialect::kWwivPlain, wwiv_cells, {}},
      {Dialect::kMystic, mystic_cells, mystic_bytes},
      {Dialect::kMysticPlain, mystic_cells, mystic_bytes},
  };
  for (const auto& c : cases) {
    const HostPager& pager = *std::find_if(std::begin(kHostPagers), std::end(kHostPagers),
                                           [&c](const HostPager& p) { return p.form == c.form; });
    SCOPED_TRACE(pager.host);
    const std::string bulletin = bulletin_of(c.form, places);
    for (const std::string& bytes : c.bytes) {
      EXPECT_NE(bulletin.find(bytes + " "), std::string::npos) << bytes;
    }
    const Paged paged = pager.page(bulletin, 25);
    ASSERT_EQ(paged.screens.size(), 1u);
    const SeenScreen& screen = paged.screens.front();
    for (const std::string& cell : c.cells) {
      // The cell is the 22 columns between the rank and the users' column.
      std::string shown = cell;
      shown.resize(22, ' ');
      EXPECT_EQ(times_on(screen, " " + shown + " \xB3"), 1u) << cell;
    }
    // The column headings, every row and the bottom border end in the bars' last column.
    const std::size_t bar_end = kBarWidth - 1;
    for (const std::string& row : screen.rows) {
      EXPECT_EQ(row.find('\x1b'), std::string::npos) << "an escape byte reaches the screen";
      if (row.find('\xB3') != std::string::npos || row.find('\xC0') != std::string::npos) {
        EXPECT_EQ(row.find_last_not_of(' '), bar_end) << row;
      }
    }
  }
}

// WWIV appends lower-case extensions to a name without one and finds names exactly, as on
// Linux: each caller gets the file of his terminal.
TEST(HostPaging, WwivFindsTheFileForEachCaller) {
  std::vector<std::string> names;
  for (const Dialect file : files_of_form(Dialect::kWwiv)) {
    names.push_back("TOWNS" + std::string(DisplayCodes(file).extension()));
  }
  EXPECT_EQ(testing::wwiv_file_shown(names, "TOWNS", true),
            "TOWNS" + std::string(DisplayCodes(Dialect::kWwiv).extension()));
  EXPECT_EQ(testing::wwiv_file_shown(names, "TOWNS", false),
            "TOWNS" + std::string(DisplayCodes(Dialect::kWwivPlain).extension()));
  // The file for callers without ANSI holds no escape sequence.
  const std::string plain = bulletin_of(Dialect::kWwivPlain, numbered_places(20));
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace marvol::bulletin
