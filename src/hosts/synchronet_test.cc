/*
 * Checks that Synchronet's two users files decode to the right host record, or to a failure that
 * names the bad field. A good user is held as a map from field position (user.tab) or byte offset
 * (user.dat) to text; a test changes an entry or two, a helper lays the map out as a line or
 * record, and decoded() runs it through that file's row of the host table. The user.tab cases also
 * pass the line number, which must equal the line's first field or decoding stops there. One test
 * builds its lines with the real encoder instead, so writing and reading are checked against each
 * other.
 */
#include "hosts/synchronet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hosts/testing/host_files.h"

namespace marvol::survey {
namespace {

using Fields = std::map<std::size_t, std::string>;

using testing::decoded;
using testing::synchronet_tab_line;

// These follow the order of the host's file list, user.tab first and user.dat second; reordering
// that list would run the tests on the wrong decoder.
const HostFile& kTab = kSynchronetHost.files[0];
const HostFile& kDat = kSynchronetHost.files[1];

// A caller whose fields all decode. The number 7 has to match the one passed to decoded(), and the
// figures all differ, so a value taken from a neighbouring position shows up as a mismatch. The
// restrictions AT hold no Q, which would make him a network account.
Fields caller_fields() {
  using namespace synchronet_tab;
  return {{kNumber, "7"},
          {kAlias, "Zed"},
          {kLocation, "Austin, TX"},
          {kTelephone, "512-555-0100"},
          {kMisc, "0"},
          {kLastOn, "20260822T183059Z"},
          {kLogons, "2500"},
          {kPosts, "40000"},
          {kUploadedFiles, "3"},
          {kDownloadedFiles, "70000"},
          {kLevel, "50"},
          {kRestrictions, "AT"}};
}

TEST(SynchronetTab, TakesTheFieldsByPosition) {
  const std::string line = synchronet_tab_line(caller_fields());
  const HostRecord user = decoded(kTab, line.data(), 7);
  ASSERT_EQ(user.failure, nullptr);
  ASSERT_TRUE(user.caller);
  EXPECT_TRUE(user.has_level);
  EXPECT_EQ(user.level, 50);
  EXPECT_EQ(user.location, "Austin, TX");
  EXPECT_EQ(user.telephone, "512-555-0100");
  // 20260822T183059Z is 20,687 days after the epoch (1,787,356,800 seconds) plus 18:30:59 (66,659
  // seconds).
  EXPECT_EQ(user.last_call, 1787423459);
  EXPECT_EQ(user.calls, 2500);
  EXPECT_EQ(user.messages, 40000);
  EXPECT_EQ(user.uploads, 3);
  EXPECT_EQ(user.downloads, 70000);
}

// The fields are found wherever the ones before put them: across each 64-byte block, in the
// line's last bytes (where a number's 8-byte word would pass the line feed), and with the last
// field read running to the line feed. Numbers of 8 digits and of more.
TEST(SynchronetTab, FieldsAreReadWhereverTheLineHasThem) {
  using namespace synchronet_tab;
  Fields fields = caller_fields();
  // Nine digits are one more than an 8-byte word holds, and the eight of the posts fill it
  // exactly, so both sides of that limit are read.
  fields[kLogons] = "123456789";
  fields[kPosts] = "12345678";
  // The offset just past the last field's text. The search finds the restrictions because no
  // earlier field holds a capital A followed by a capital T; a changed location or alias must keep
  // that so.
  const std::size_t fields_end = synchronet_tab_line(fields).find("AT") + 2;
  // Each pass lengthens the alias by one character and so moves the later fields one byte on,
  // taking their tabs through the different places in a 64-byte block. The last pass ends the
  // restrictions at byte 999, right against the line feed.
  for (std::size_t longer = 0; fields_end + longer <= kSynchronetLineLength - 1; ++longer) {
    fields[kAlias] = "Zed" + std::string(longer, 'x');
    const std::string line = synchronet_tab_line(fields);
    const HostRecord user = decoded(kTab, line.data(), 7);
    ASSERT_EQ(user.failure, nullptr) << longer;
    ASSERT_TRUE(user.caller) << longer;
    EXPECT_EQ(user.location, "Austin, TX") << longer;
    EXPECT_EQ(user.telephone, "512-555-0100") << longer;
    EXPECT_EQ(user.last_call, 1787423459) << longer;
    EXPECT_EQ(user.calls, 123456789) << longer;
    EXPECT_EQ(user.messages, 12345678) << longer;
    EXPECT_EQ(user.uploads, 3) << longer;
    EXPECT_EQ(user.downloads, 70000) << longer;
    EXPECT_EQ(user.level, 50) << longer;
  }
  // The same restriction Q as the last byte of the text is read too.
  fields[kRestrictions] = "AQ";
  // AQ is as long as AT, so fields_end still holds and this alias puts the Q at index 998, the
  // last byte before the line feed.
  fields[kAlias] = "Zed" + std::string(kSynchronetLineLength - 1 - fields_end, 'x');
  const std::string network = synchronet_tab_line(fields);
  ASSERT_EQ(network[kSynchronetLineLength - 2], 'Q');
  EXPECT_FALSE(decoded(kTab, network.data(), 7).caller);
}

// A line feed before the end of a line is a byte of its field (the host's web profile page
// stores a location as given): the line is read by position, the fields after it where they are.
TEST(SynchronetTab, ALineFeedInsideAFieldIsPartOfItsText) {
  // The line feed is tried inside, at the start, at the end and as the whole text. All four are
  // shorter than the 30 characters the encoder cuts a location to, so they come back unchanged.
  for (const std::string location : {"Austin,\nTX", "\nAustin, TX", "Austin, TX\n", "\n\n\n"}) {
    std::string line(kSynchronetLineLength, '\0');
    encode_synchronet_line({.number = 7,
                            .alias = "Zed",
                            .location = location,
                            .telephone = "512-555-0100",
                            .level = 50,
                            .calls = 2500,
                            .messages = 4,
                            .downloads = 9,
                            .last_call = 1787423459},
                           line.data());
    // The line's own line feed is at index 999, so a first one found earlier proves that the
    // location's was written and the test is not passing on an ordinary line.
    ASSERT_LT(line.find('\n'), kSynchronetLineLength - 1);
    const HostRecord user = decoded(kTab, line.data(), 7);
    ASSERT_EQ(user.failure, nullptr) << user.failure;
    ASSERT_TRUE(user.caller);
    EXPECT_EQ(user.location, location);
    EXPECT_EQ(user.telephone, "512-555-0100");
    EXPECT_EQ(user.calls, 2500);
    EXPECT_EQ(user.messages, 4);
    EXPECT_EQ(user.downloads, 9);
    EXPECT_EQ(user.level, 50);
    EXPECT_EQ(user.last_call, 1787423459);
  }
  // In the last field read, and as the last character of the line's text.
  using namespace synchronet_tab;
  Fields fields = caller_fields();
  fields[kRestrictions] = "A\nQ";
  // The Q stands after the line feed, so it is seen only if the field is read on past it.
  EXPECT_FALSE(decoded(kTab, synchronet_tab_line(fields).data(), 7).caller);
  fields[kRestrictions] = "AT";
  std::string last = synchronet_tab_line(fields);
  // This byte lies well past the restrictions' text, so the decoder must neither take it for the
  // line's end nor let it change the flags.
  last[kSynchronetLineLength - 2] = '\n';
  EXPECT_TRUE(decoded(kTab, last.data(), 7).caller);
}

// Empty misc flags and figures count as zero and an empty last logon as never called; only the
// number field is refused when empty.
TEST(SynchronetTab, ShortLinesAndEmptyFieldsAreRead) {
  using namespace synchronet_tab;
  // A line written before the later fields existed, and a user who never called.
  const std::string line =
      synchronet_tab_line({{kNumber, "3"}, {kLocation, "Brooklyn"}, {kLevel, "10"}});
  const HostRecord user = decoded(kTab, line.data(), 3);
  ASSERT_EQ(user.failure, nullptr);
  ASSERT_TRUE(user.caller);
  EXPECT_EQ(user.location, "Brooklyn");
  EXPECT_EQ(user.telephone, "");
  EXPECT_EQ(user.last_call, kNeverCalled);
  EXPECT_EQ(user.calls, 0);
  EXPECT_EQ(user.level, 10);
}

TEST(SynchronetTab, DeletedInactiveAndNetworkAccountsAreNoCallers) {
  using namespace synchronet_tab;
  const std::pair<std::size_t, std::string> cases[] = {
      {kMisc, "1"},                                  // deleted
      {kMisc, "40"},                                 // inactive
      {kMisc, "FFFFFFFF"},                           // both and more
      {kRestrictions, "Q"},                          // another board
      {kRestrictions, "AQT"}, {kRestrictions, "q"},  // upper-cased by the host when read
      {kRestrictions, "atq"},
  };
  for (const auto& [position, value] : cases) {
    // A fresh copy for each case, so that one flag alone has to make the user no caller.
    Fields fields = caller_fields();
    fields[position] = value;
    fields[kLogons] = "not read";  // nothing but the flags of a no-caller is looked at
    const std::string line = synchronet_tab_line(fields);
    const HostRecord user = decoded(kTab, line.data(), 7);
    EXPECT_EQ(user.failure, nullptr) << value;
    EXPECT_FALSE(user.caller) << value;
  }
  Fields other_flags = caller_fields();
  // BE is 1011 1110 in binary, so masking it with the deleted and inactive bits (hexadecimal 41)
  // leaves zero.
  other_flags[kMisc] = "BE";  // every bit but 0 and 6
  const std::string line = synchronet_tab_line(other_flags);
  EXPECT_TRUE(decoded(kTab, line.data(), 7).caller);
}

// The decoder returns at the first fault it meets, so each case has a single fault; with two, the
// earlier check's reason would hide the other.
TEST(SynchronetTab, BrokenLinesAreFailuresNamingWhatIsWrong) {
  using namespace synchronet_tab;
  const std::string good = synchronet_tab_line(caller_fields());
  std::string no_line_feed = good;
  // Index 999 is byte 1000, the place of the closing line feed.
  no_line_feed[999] = '\t';
  struct Case {
    std::string line;
    std::uint64_t number;
    std::string reason_part;
  };
  const auto with = [](std::size_t position, std::string value) {
    Fields fields = caller_fields();
    fields[position] = std::move(value);
    return synchronet_tab_line(fields);
  };
  // The line of NULs ends in a line feed and so passes the first check; having no tabs, it is one
  // long first field, which the number check refuses. The posts of -4 show that a sign is not
  // accepted.
  const Case cases[] = {
      {no_line_feed, 7, "no line feed at byte 1000"},
      {good, 8, "not the user's number"},
      {with(kNumber, ""), 7, "not the user's number"},
      {std::string(999, '\0') + '\n', 7, "not the user's number"},
      {with(kMisc, "zz"), 7, "misc flags (field 17)"},
      {with(kLastOn, "2026-08-22"), 7, "last logon (field 31)"},
      {with(kLogons, "12k"), 7, "logons (field 33)"},
      {with(kPosts, "-4"), 7, "posts (field 38)"},
      {with(kUploadedFiles, "x"), 7, "uploaded files (field 44)"},
      {with(kDownloadedFiles, "x"), 7, "downloaded files (field 46)"},
      {with(kLevel, "9x"), 7, "security level (field 50)"},
  };
  for (const Case& c : cases) {
    const HostRecord user = decoded(kTab, c.line.data(), c.number);
    // Stops before a null reason is made into a string below.
    ASSERT_NE(user.failure, nullptr) << c.reason_part;
    EXPECT_NE(std::string(user.failure).find(c.reason_part), std::string::npos) << user.failure;
  }
}

using testing::synchronet_dat_record;

std::map<std::size_t, std::string> dat_caller() {
  using namespace synchronet_dat;
  // The literals are broken after \x82 (é in code page 437) because a hexadecimal escape takes in
  // all the hex digits that follow, and the a and the b, e, c of the next letters are such digits.
  return {{kLocationOffset,
           "Montr\x82"
           "al, Qu\x82"
           "bec"},
          {kTelephoneOffset, "514-555-0100"},
          {kLastOnOffset, "6A8A2B43"},
          {kLogonsOffset, "123"},
          {kPostsOffset, "99999"},
          {kUploadsOffset, "5"},
          {kDownloadsOffset, "0"},
          {kLevelOffset, "90"},
          {kRestrictionsOffset, "0"},
          {kMiscOffset, "00000000"}};
}

TEST(SynchronetDat, TakesTheFieldsAtTheirOffsets) {
  const std::string record = synchronet_dat_record(dat_caller());
  // No line number is given: a record is decoded without one, so unlike a user.tab line it is not
  // checked against its place in the file.
  const HostRecord user = decoded(kDat, record.data());
  ASSERT_EQ(user.failure, nullptr);
  ASSERT_TRUE(user.caller);
  EXPECT_EQ(user.location,
            "Montr\x82"
            "al, Qu\x82"
            "bec");
  EXPECT_EQ(user.telephone, "514-555-0100");
  EXPECT_EQ(user.last_call, 0x6A8A2B43);
  EXPECT_EQ(user.calls, 123);
  EXPECT_EQ(user.messages, 99999);
  EXPECT_EQ(user.uploads, 5);
  EXPECT_EQ(user.downloads, 0);
  EXPECT_EQ(user.level, 90);
}

TEST(SynchronetDat, FlagsAndBrokenFields) {
  using namespace synchronet_dat;
  const auto with = [](std::size_t offset, std::string value) {
    auto fields = dat_caller();
    fields[offset] = std::move(value);
    return synchronet_dat_record(fields);
  };
  // Q is bit 16 of the restriction bits; misc bits 0 and 6 as in user.tab.
  for (const auto& [offset, value] : std::map<std::size_t, std::string>{
           {kRestrictionsOffset, "10000"}, {kMiscOffset, "00000041"}}) {
    const std::string record = with(offset, value);
    EXPECT_FALSE(decoded(kDat, record.data()).caller) << value;
  }
  // FFFEFFFF sets all 32 bits but bit 16, so the other restrictions together still leave a caller.
  const std::string other_restrictions = with(kRestrictionsOffset, "FFFEFFFF");
  EXPECT_TRUE(decoded(kDat, other_restrictions.data()).caller);
  // Here a time of zero means never called, where user.tab has an empty field or a zero date.
  const std::string never = with(kLastOnOffset, "0");
  EXPECT_EQ(decoded(kDat, never.data()).last_call, kNeverCalled);

  // The map goes through the offsets in ascending order, not as written; that does not matter, as
  // each pass breaks one field of a new record. The part "logons" cannot match the last logon's
  // reason, which has no s there.
  for (const auto& [offset, reason_part] :
       std::map<std::size_t, std::string>{{kMiscOffset, "misc flags"},
                                          {kRestrictionsOffset, "restrictions"},
                                          {kLevelOffset, "security level"},
                                          {kLastOnOffset, "last logon"},
                                          {kLogonsOffset, "logons"},
                                          {kPostsOffset, "posts"},
                                          {kUploadsOffset, "uploaded files"},
                                          {kDownloadsOffset, "downloaded files"}}) {
    // A question mark is neither a decimal nor a hexadecimal digit, so one value breaks both kinds
    // of field.
    const std::string record = with(offset, "?");
    const HostRecord user = decoded(kDat, record.data());
    ASSERT_NE(user.failure, nullptr) << reason_part;
    EXPECT_NE(std::string(user.failure).find(reason_part), std::string::npos) << user.failure;
  }
}

}  // namespace
}  // namespace marvol::survey
