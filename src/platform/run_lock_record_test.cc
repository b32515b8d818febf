#include "platform/run_lock_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace marvol::platform {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

TEST(RunLockRecord, WrittenRecordReadsBack) {
  const RunLockHolder holder{4321, system_clock::time_point(seconds(1798675200))};
  const std::string record = run_lock_record(holder);
  EXPECT_EQ(record, "4321 1798675200\n");
  const auto read = parse_run_lock_record(record);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->process_id, 4321U);
  EXPECT_EQ(read->since, holder.since);
}

// Anything but a whole record names no holder: the reader then says the run has only just
// started instead of naming a process that a stray text made up.
TEST(RunLockRecord, TextThatIsNoWholeRecordNamesNoHolder) {
  for (const std::string text :
       {"", "4321", "4321 ", "4321 1798675200", "4321 17986x\n", "x 1798675200\n", "0 1798675200\n",
        "-5 1798675200\n", " 4321 1798675200\n", "4321  1798675200\n", "99999999999999999999 1\n",
        "4321 99999999999999999999\n", "4321 9223372036854775807\n"}) {
    EXPECT_EQ(parse_run_lock_record(text), std::nullopt) << text;
  }
  // A record cut from a longer one the file held before is still read to its line end.
  EXPECT_TRUE(parse_run_lock_record("12 1798675200\n00\n").has_value());
  EXPECT_TRUE(parse_run_lock_record("12 -1\n").has_value());
}

TEST(RunLockRecord, HeldForToTheUnitThatMatters) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {-30, "0 s"},           {0, "0 s"},
      {59, "59 s"},           {60, "1 min"},
      {125, "2 min 5 s"},     {3599, "59 min 59 s"},
      {3600, "1 h"},          {12059, "3 h 20 min"},
      {86399, "23 h 59 min"}, {86400, "1 d"},
      {190800, "2 d 5 h"},    {400 * 86400, "400 d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(held_for_text(seconds(c.seconds)), c.text) << c.seconds;
  }
}

TEST(RunLockRecord, ReasonNamesTheHolderAndHowLong) {
  const system_clock::time_point now(seconds(1798675200));
  EXPECT_EQ(held_lock_reason("/srv/bbs", RunLockHolder{77, now - seconds(125)}, now),
            "work directory /srv/bbs: another run holds it: process 77, for 2 min 5 s (an "
            "overlapping scheduled run, or one stopped or hung?); this run touched no file");
  EXPECT_EQ(held_lock_reason("/srv/bbs", std::nullopt, now),
            "work directory /srv/bbs: another run holds it, one that has only just started (an "
            "overlapping scheduled run, or one stopped or hung?); this run touched no file");
}

}  // namespace
}  // namespace marvol::platform
