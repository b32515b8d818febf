/*
 * Runs parse_options() on literal argument lists and checks the resulting Options or the message
 * of the UsageError. The accepting tests cover defaults, both ways of writing a value and the
 * effect of the host on the area codes. The rejecting test is one table of bad command lines, each
 * with a piece of the message it must give.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvol::tools {
namespace {

// Takes a vector so that a test can pass a braced list, which a span parameter would not accept.
// The views are of string literals, so they outlive the call.
Options parse(std::vector<std::string_view> arguments) { return parse_options(arguments); }

// Names only the output, so the area codes checked here are those the native host brings, not a
// value set by an option.
TEST(OptionsTest, DefaultsMakeTheDemoFile) {
  const Options options = parse({"--output", "USERS.DAT"});
  EXPECT_EQ(options.users, 2000U);
  EXPECT_EQ(options.towns, 150U);
  EXPECT_EQ(options.seed, 1U);
  EXPECT_EQ(options.output, "USERS.DAT");
  EXPECT_EQ(options.excluded, 0);
  EXPECT_EQ(options.area_codes, survey::AreaCodeTable::k1996);
  EXPECT_FALSE(options.force);
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
}

// The first three lists would fail for want of --output if help or version did not lift that
// demand.
TEST(OptionsTest, HelpAndVersionNeedNoOutput) {
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"-h"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  EXPECT_TRUE(parse({"--output", "X", "--force"}).force);
}

TEST(OptionsTest, ReadsEveryOptionInBothSpellings) {
  // The values sit at the edges of their types: the seed is 2^64 - 1 and the level is the lowest
  // of 16 bits. "-32768" also shows that a value may begin with a dash when it stands as an
  // argument of its own.
  const Options options =
      parse({"--users", "1000000", "--towns=50000", "--seed", "18446744073709551615",
             "--output=/tmp/x/USERS.DAT", "--excluded", "-32768", "--area-codes", "current"});
  EXPECT_EQ(options.users, 1'000'000U);
  EXPECT_EQ(options.towns, 50'000U);
  EXPECT_EQ(options.seed, 18446744073709551615ULL);
  EXPECT_EQ(options.output, "/tmp/x/USERS.DAT");
  EXPECT_EQ(options.excluded, -32768);
  EXPECT_EQ(options.area_codes, survey::AreaCodeTable::kCurrent);
  EXPECT_EQ(parse({"--area-codes=current", "--output", "X"}).area_codes,
            survey::AreaCodeTable::kCurrent);
  EXPECT_EQ(parse({"--area-codes=1996", "--output", "X"}).area_codes, survey::AreaCodeTable::k1996);
  // Zero users is within the range, while zero towns is refused in the table further down.
  EXPECT_TRUE(parse({"--users", "0", "--help"}).help);
}

TEST(OptionsTest, HostsOfTodayGetTodaysAreaCodesUnlessTold) {
  const Options native = parse({"--output", "X"});
  EXPECT_EQ(native.host, HostKind::kNative);
  EXPECT_EQ(native.now, kDefaultNow);
  // No --area-codes here, so the current table must replace the 1996 one that Options starts with.
  const Options wwiv = parse({"--host", "wwiv", "--output", "X", "--now=1800000000"});
  EXPECT_EQ(wwiv.host, HostKind::kWwiv);
  EXPECT_EQ(wwiv.area_codes, survey::AreaCodeTable::kCurrent);
  EXPECT_EQ(wwiv.now, 1'800'000'000);
  // The explicit 1996 must survive although the host would bring the current table. 99 is the
  // highest level this older file takes; the table below has 100 refused.
  const Options dat = parse({"--host=synchronet", "--user-dat", "--area-codes", "1996", "--output",
                             "X", "--excluded", "99"});
  EXPECT_EQ(dat.host, HostKind::kSynchronet);
  EXPECT_TRUE(dat.user_dat);
  EXPECT_EQ(dat.area_codes, survey::AreaCodeTable::k1996);
  EXPECT_EQ(parse({"--host", "enigma", "--output", "X"}).host, HostKind::kEnigma);
}

// Many rows leave out --output because a fault in a single option is thrown inside the loop,
// before the output is looked for. Rows about options that clash must name an output, or they
// would fail with "--output PATH is needed" instead. The same split shows in --excluded: 32768
// does not fit 16 bits and fails at once, while -1 fits and is refused only against wwiv's levels,
// 0 to 255.
TEST(OptionsTest, RejectsBadUseWithAReason) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string reason;
  } cases[] = {
      {{"--users"}, "--users needs a value"},
      {{"--users", "ten"}, "--users needs a whole number, not 'ten'"},
      {{"--users", "-5"}, "--users needs a whole number"},
      {{"--users", "12x"}, "--users needs a whole number"},
      {{"--users="}, "--users needs a whole number, not ''"},
      {{"--users", "100000001"}, "--users must lie between 0 and 100000000"},
      {{"--towns", "0"}, "--towns must lie between 1 and 1000000"},
      {{"--excluded", "32768"}, "--excluded must lie between -32768 and 32767"},
      {{"--excluded", "1.5"}, "--excluded needs a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed must lie between"},
      {{"--output", ""}, "--output needs a file name"},
      {{"--colour", "red"}, "unknown option '--colour'"},
      {{"--area-codes"}, "--area-codes needs a value"},
      {{"--area-codes", "2026"}, "--area-codes takes 1996 or current, not '2026'"},
      {{"--area-codes="}, "--area-codes takes 1996 or current, not ''"},
      {{"USERS.DAT"}, "unexpected argument 'USERS.DAT'"},
      {{}, "--output PATH is needed"},
      {{"--users", "10", "--force"}, "--output PATH is needed"},
      {{"--force=yes", "--output", "X"}, "--force takes no value"},
      {{"--host", "renegade", "--output", "X"},
       "--host takes native, synchronet, wwiv, enigma or mystic, not 'renegade'"},
      {{"--host"}, "--host needs a value"},
      {{"--mystic-records", "r.112", "--output", "X"}, "--mystic-records is for --host mystic"},
      {{"--host=wwiv", "--host", "wwiv", "--output", "X"}, "--host is given twice"},
      {{"--user-dat", "--output", "X"}, "--user-dat is Synchronet's older file"},
      {{"--host", "wwiv", "--user-dat", "--output", "X"}, "it needs --host synchronet"},
      {{"--host", "wwiv", "--excluded", "-1", "--output", "X"},
       "--excluded must lie between 0 and 255 for the levels of --host wwiv, not -1"},
      {{"--host", "synchronet", "--user-dat", "--excluded", "100", "--output", "X"},
       "--excluded must lie between 0 and 99"},
      {{"--now", "-1", "--output", "X"}, "--now must lie between 0 and 4294967295, not -1"},
      {{"--now", "4294967296", "--output", "X"}, "--now must lie between 0 and 4294967295"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.arguments);
      // Reached only if parse() did not throw. The loop goes on to the next row, so one run shows
      // all the rows that fail.
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const UsageError& error) {
      // A search for a part, not equality, so a row may quote just the telling piece of a long
      // message.
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << error.what() << " lacks " << c.reason;
    }
  }
}

}  // namespace
}  // namespace marvol::tools
