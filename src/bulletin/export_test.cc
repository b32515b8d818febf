// The CSV and JSON files of the ranked list, byte for byte, and the escaping of their texts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "bulletin/export_csv.h"
#include "bulletin/export_json.h"
#include "bulletin/ranked_list.h"
#include "platform/failure.h"
#include "platform/testing/scratch.h"
#include "platform/utc_time.h"
#include "tally/tally_file.h"

namespace marvol::bulletin {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;
using namespace std::string_literals;

// The name becomes the end of a test's name, so within one list it must be unique and hold only
// letters, digits and underscores.
struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

class CsvField : public ::testing::TestWithParam<TextCase> {};
TEST_P(CsvField, QuotedOnlyWhenItMustBe) {
  EXPECT_EQ(csv_field(GetParam().text), GetParam().expected);
}
// The expected texts fix how the rules combine. An apostrophe goes in front when the typed text
// begins with a formula sign, a tab or a carriage return, even though the latter two are shown as
// "?": "\t=1" gives "'?=1". Quotes go around the result, apostrophe included, so "=1,2" gives
// "\"'=1,2\"". A line feed alone needs no quotes, since it has become "?".
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvField,
    ::testing::Values(TextCase{"Plain", "Tulsa", "Tulsa"}, TextCase{"Empty", "", ""},
                      TextCase{"Comma", "Kelowna, BC", "\"Kelowna, BC\""},
                      TextCase{"Quote", "The \"Hub\"", "\"The \"\"Hub\"\"\""},
                      // Control bytes never reach the file.
                      TextCase{"LineFeed", "a\nb", "a?b"},
                      TextCase{"CrLfAndComma", "a\r\n, b", "\"a??, b\""},
                      TextCase{"Escape", "a\x1b[2Jb", "a?[2Jb"}, TextCase{"Delete", "a\x7f", "a?"},
                      TextCase{"LeadingBlank", " Ames", "\" Ames\""},
                      TextCase{"TrailingBlank", "Ames ", "\"Ames \""},
                      TextCase{"InnerBlankAndAccent", "Trois Rivi\u00e8res", "Trois Rivi\u00e8res"},
                      // What a spreadsheet would take for a formula.
                      TextCase{"Equals", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                      TextCase{"Plus", "+1", "'+1"}, TextCase{"Minus", "-2+3", "'-2+3"},
                      TextCase{"At", "@SUM(A1)", "'@SUM(A1)"}, TextCase{"Tab", "\t=1", "'?=1"},
                      TextCase{"CarriageReturn", "\r=1", "'?=1"},
                      TextCase{"FormulaWithComma", "=1,2", "\"'=1,2\""},
                      TextCase{"SignsInside", "Saint-Jean = +@", "Saint-Jean = +@"},
                      TextCase{"BlankBeforeEquals", " =1", "\" =1\""},
                      TextCase{"Apostrophe", "'Ahuimanu", "'Ahuimanu"}),
    [](const auto& test) { return std::string(test.param.name); });

class JsonString : public ::testing::TestWithParam<TextCase> {};
TEST_P(JsonString, EscapesWhatJsonMust) {
  EXPECT_EQ(json_string(GetParam().text), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Strings, JsonString,
    ::testing::Values(TextCase{"Plain", "Tulsa", "\"Tulsa\""}, TextCase{"Empty", "", "\"\""},
                      TextCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      TextCase{"Controls", "\x01\n\x1b\x1f\x7f",
                               "\"\\u0001\\u000a\\u001b\\u001f\\u007f\""},
                      TextCase{"Unicode", "Montr\u00e9al \u2588", "\"Montr\u00e9al \u2588\""},
                      TextCase{"Slash", "a/b", "\"a/b\""},
                      // A text a spreadsheet would take for a formula stays exactly as it is.
                      TextCase{"Formula", "=1+2", "\"=1+2\""}),
    [](const auto& test) { return std::string(test.param.name); });

struct TimeCase {
  const char* name;
  std::int64_t seconds;
  const char* text;
};
class UtcTime : public ::testing::TestWithParam<TimeCase> {};
// The added 999 milliseconds must be dropped, not rounded up. For second -1 the time is a
// millisecond before 1970, so cutting toward zero would wrongly give 1970-01-01T00:00:00Z; the
// text has to round down to 23:59:59.
TEST_P(UtcTime, ToTheSecond) {
  const std::chrono::system_clock::time_point time{std::chrono::seconds(GetParam().seconds)};
  EXPECT_EQ(platform::utc_time_text(time + std::chrono::milliseconds(999)), GetParam().text);
}
// 2000 is a leap year although it is divisible by 100, because it is also divisible by 400.
INSTANTIATE_TEST_SUITE_P(Times, UtcTime,
                         ::testing::Values(TimeCase{"Epoch", 0, "1970-01-01T00:00:00Z"},
                                           TimeCase{"LeapDay", 951827696, "2000-02-29T12:34:56Z"},
                                           TimeCase{"EndOfYear", 1798761599,
                                                    "2026-12-31T23:59:59Z"},
                                           TimeCase{"Before1970", -1, "1969-12-31T23:59:59Z"}),
                         [](const auto& test) { return std::string(test.param.name); });

// A tally of Montreal (typed in code page 437, 2 users), a town holding a comma and a quote, and
// one holding a control byte, ranked into the list files.
ListFiles fixture(const ScratchDirectory& dir) {
  ListFiles files = list_files_in(dir.path().string() + "/");
  {
    // The tally lives in its own block and is closed there, so its file is complete before the
    // ranked list is built from it.
    survey::TallyFile tally(files.tally);
    // The numbers are calls, downloads, uploads and messages, not the order of the exported
    // columns: 4, 5, 6, 7 comes out as 4 calls, 7 messages, 6 uploads and 5 downloads. Each add()
    // counts one user.
    tally.add("Bell, \"The\" Cove", "Nova Scotia", 4, 5, 6, 7);
    // The literal is split because a hex escape takes in as many hex digits as follow: unsplit,
    // the "a" of "al" would become part of it. Byte 0x82 is an e with an acute accent in code page
    // 437.
    tally.add(
        "Montr\x82"
        "al",
        "Quebec", 10, 1, 2, 3);
    // The same town and region again, so the two calls make one record: 2 users, 10 + 20 = 30
    // calls, 3 + 1 = 4 messages.
    tally.add(
        "Montr\x82"
        "al",
        "Quebec", 20, 0, 0, 1);
    // No region, and a negative call count, which has to keep its sign in the exports and in the
    // sums.
    tally.add("Ring\x07town", "", -2, 0, 0, 0);
    tally.close();
  }
  build_ranked_list(files);
  return files;
}

// Midnight UTC on 2026-12-31, the run time expected in the exports below.
const RunFacts kRun1996{std::chrono::system_clock::time_point(std::chrono::seconds(1798675200)),
                        survey::AreaCodeTable::k1996};

TEST(CsvExport, EveryTownInRankOrderWithItsRegionCodeAndTheRunTime) {
  ScratchDirectory dir;
  const ListFiles files = fixture(dir);
  write_csv_export(dir / "towns.csv", RankedTowns(files.tally, files.first_list), kRun1996);
  // The accent arrives as UTF-8, the control byte as "?", and a town without a region has two
  // empty fields. Lines end in CR LF, the last one too.
  EXPECT_EQ(read_bytes(dir / "towns.csv"),
            "rank,town,region,region_code,users,calls,messages,uploads,downloads,run_time\r\n"
            "1,Montr\u00e9al,Quebec,QC,2,30,4,2,1,2026-12-31T00:00:00Z\r\n"
            // Ranked as the list lines' texts compare: "   -2" before "    4".
            "2,Ring?town,,,1,-2,0,0,0,2026-12-31T00:00:00Z\r\n"
            "3,\"Bell, \"\"The\"\" Cove\",Nova Scotia,NS,1,4,7,6,5,2026-12-31T00:00:00Z\r\n");
}

TEST(CsvExport, ByteOrderMarkOnlyWhenAskedFor) {
  ScratchDirectory dir;
  const ListFiles files = fixture(dir);
  const RankedTowns towns(files.tally, files.first_list);
  write_csv_export(dir / "plain.csv", towns, kRun1996);
  write_csv_export(dir / "marked.csv", towns, kRun1996, ByteOrderMark::kWith);
  EXPECT_TRUE(read_bytes(dir / "plain.csv").starts_with("rank,"));
  // Comparing whole files shows that the mark is three bytes in front and changes nothing after
  // them.
  EXPECT_EQ(read_bytes(dir / "marked.csv"), "\xEF\xBB\xBF" + read_bytes(dir / "plain.csv"));
}

// A region's code is that of the run's table: "Nova Scotia/PEI" is a row of the current table
// only, "Jamaica" is no US or Canadian region.
TEST(Export, RegionCodesFollowTheRunsTable) {
  struct Case {
    const char* region;
    const char* in_1996;
    const char* current;
  };
  // A region may be given as a code or as a full name; one that the table lacks gives an empty
  // text, not a failure.
  const Case cases[] = {{"FL", "FL", "FL"},
                        {"Ontario", "ON", "ON"},
                        {"Nova Scotia/PEI", "", "NS/PE"},
                        {"Yukon/NT/Nunavut", "", "YT/NT/NU"},
                        {"Jamaica", "", ""},
                        {"", "", ""}};
  for (const Case& c : cases) {
    // The time is left at its default, as only the table matters to the code.
    EXPECT_EQ(region_code(RunFacts{{}, survey::AreaCodeTable::k1996}, c.region), c.in_1996)
        << c.region;
    EXPECT_EQ(region_code(RunFacts{{}, survey::AreaCodeTable::kCurrent}, c.region), c.current)
        << c.region;
  }
}

TEST(JsonExport, RunFactsTotalsAndEveryTown) {
  ScratchDirectory dir;
  const ListFiles files = fixture(dir);
  write_json_export(dir / "towns.json", RankedTowns(files.tally, files.first_list), kRun1996);
  // The totals are sums over the three towns: users 2 + 1 + 1 = 4, calls 30 - 2 + 4 = 32, messages
  // 4 + 0 + 7 = 11. Unlike in the CSV file, the control byte is kept, as an escape, and an empty
  // region still has both its members.
  EXPECT_EQ(read_bytes(dir / "towns.json"),
            "{\"run_time\": \"2026-12-31T00:00:00Z\",\n"
            " \"area_code_table\": \"1996\",\n"
            " \"totals\": {\"towns\": 3, \"users\": 4, \"calls\": 32, \"messages\": 11, "
            "\"uploads\": 8, \"downloads\": 6},\n"
            " \"towns\": [\n"
            "  {\"rank\": 1, \"town\": \"Montr\u00e9al\", \"region\": \"Quebec\", "
            "\"region_code\": \"QC\", \"users\": 2, \"calls\": 30, \"messages\": 4, \"uploads\": "
            "2, \"downloads\": 1},\n"
            "  {\"rank\": 2, \"town\": \"Ring\\u0007town\", \"region\": \"\", "
            "\"region_code\": \"\", \"users\": 1, "
            "\"calls\": -2, \"messages\": 0, \"uploads\": 0, \"downloads\": 0},\n"
            "  {\"rank\": 3, \"town\": \"Bell, \\\"The\\\" Cove\", \"region\": \"Nova Scotia\", "
            "\"region_code\": \"NS\", \"users\": 1, \"calls\": 4, \"messages\": 7, \"uploads\": 6, "
            "\"downloads\": 5}\n"
            " ]}\n");
}

TEST(JsonExport, EmptyListIsAnEmptyArray) {
  ScratchDirectory dir;
  const ListFiles files = list_files_in(dir.path().string() + "/");
  // Closing a tally with nothing added still leaves a file that the list can be built from.
  survey::TallyFile(files.tally).close();
  build_ranked_list(files);
  write_json_export(
      dir / "towns.json", RankedTowns(files.tally, files.first_list),
      RunFacts{std::chrono::system_clock::time_point(), survey::AreaCodeTable::kCurrent});
  // The default time point is the epoch, and the array closes on the line it opens on.
  EXPECT_EQ(read_bytes(dir / "towns.json"),
            "{\"run_time\": \"1970-01-01T00:00:00Z\",\n"
            " \"area_code_table\": \"current\",\n"
            " \"totals\": {\"towns\": 0, \"users\": 0, \"calls\": 0, \"messages\": 0, "
            "\"uploads\": 0, \"downloads\": 0},\n"
            " \"towns\": []}\n");
}

TEST(Export, MissingDirectoryIsAFailureNamingIt) {
  ScratchDirectory dir;
  // The tally and list are sound, so the absent "gone" directory is the one cause of failure.
  const ListFiles files = fixture(dir);
  const RankedTowns towns(files.tally, files.first_list);
  const std::string csv = dir / "gone/towns.csv";
  const std::string json = dir / "gone/towns.json";
  // The inner handler checks the message and the outer macro the type. The rethrow is needed:
  // without it the macro would see no exception and fail.
  EXPECT_THROW(
      {
        try {
          write_csv_export(csv, towns, RunFacts{});
        } catch (const Failure& failure) {
          EXPECT_EQ(std::string(failure.what()),
                    csv + ": cannot create: directory " + (dir / "gone") + " does not exist");
          throw;
        }
      },
      Failure);
  EXPECT_THROW(write_json_export(json, towns, RunFacts{}), Failure);
}

}  // namespace
}  // namespace marvol::bulletin
