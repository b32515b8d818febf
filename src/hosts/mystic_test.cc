#include "hosts/mystic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "hosts/field_readers.h"
#include "hosts/native.h"
#include "hosts/user_source.h"
#include "platform/failure.h"
#include "platform/local_time.h"
#include "platform/testing/scratch.h"

namespace marvol::survey {
namespace {

using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

// A record written byte by byte at the offsets Mystic 1.10 is known to have, apart from the
// encoder, so that a slip in either shows.
class Record110 {
 public:
  Record110() : bytes_(1536, '\0') {}
  Record110& text(std::size_t offset, std::string_view text) {
    bytes_[offset] = static_cast<char>(text.size());
    bytes_.replace(offset + 1, text.size(), text);
    return *this;
  }
  Record110& number(std::size_t offset, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes_[offset + i] = static_cast<char>(value >> 8 * i);
    return *this;
  }
  Record110& byte(std::size_t offset, char value) {
    bytes_[offset] = value;
    return *this;
  }
  const char* data() const { return bytes_.data(); }
  char* data() { return bytes_.data(); }

 private:
  std::string bytes_;
};

class MysticRecord : public testing::Test {
 protected:
  static HostRecord read(const Record110& record, const MysticLayout& layout = kMystic110Layout) {
    HostRecord user;
    read_mystic_record(record.data(), layout, user);
    return user;
  }
};

TEST_F(MysticRecord, ReadsEachFieldAtItsOffset) {
  Record110 record;
  // "Austin, TX" over an earlier "San Antonio, TX": the leftover bytes are never read.
  record.text(117, "San Antonio, TX").text(117, "Austin, TX");
  record.text(153, "512-555-0102").text(169, "999-999-9999");
  record.number(921, 20, 2);
  record.number(1052, 1234, 4).number(1078, 70000, 4).number(1070, 100000, 4);
  record.number(1058, 0xFFFF, 2);      // 16 bits, unsigned
  record.number(1048, 0x5CD6933D, 4);  // 2026-06-22 18:25:58
  const HostRecord user = read(record);
  ASSERT_EQ(user.failure, nullptr);
  EXPECT_TRUE(user.caller);
  EXPECT_TRUE(user.has_level);
  EXPECT_EQ(user.level, 20);
  EXPECT_EQ(user.location, "Austin, TX");
  EXPECT_EQ(user.telephone, "512-555-0102");
  EXPECT_EQ(user.calls, 1234);
  EXPECT_EQ(user.messages, 70000);
  EXPECT_EQ(user.uploads, 100000);
  EXPECT_EQ(user.downloads, 65535);
  // The board's local clock time, taken to UTC.
  EXPECT_EQ(user.last_call, platform::utc_of_local_time(1782152758));
}

// Deleted, QWK network and "no last call" (kept out of the caller statistics) are no callers;
// locked out and every other flag still count.
TEST_F(MysticRecord, FlagsSayWhoIsACaller) {
  const struct {
    std::uint32_t flags;
    bool caller;
  } cases[] = {{0x000, true},  {0x001, true},  {0x002, true}, {0x004, false},
               {0x008, true},  {0x010, false}, {0x020, true}, {0x0E0, true},
               {0x100, false}, {0x105, false}, {0x200, true}};
  for (const auto& [flags, caller] : cases) {
    Record110 record;
    record.number(4, flags, 4).text(117, "Austin, TX").byte(118 + 25, 'x');
    // A no-caller's other fields are not read: a broken one does not fail him.
    if (!caller) record.byte(117, 99);
    const HostRecord user = read(record);
    EXPECT_EQ(user.caller, caller) << std::hex << flags;
    EXPECT_EQ(user.failure, nullptr) << std::hex << flags;
  }
}

TEST_F(MysticRecord, TelephoneFromHomePhoneElseDataPhone) {
  Record110 record;
  record.text(169, "716-555-0100");
  EXPECT_EQ(read(record).telephone, "716-555-0100");
  record.text(153, "512-555-0102");
  EXPECT_EQ(read(record).telephone, "512-555-0102");
  EXPECT_EQ(read(Record110()).telephone, "");
}

TEST_F(MysticRecord, LastCallNeverOrUnsignedOrBroken) {
  Record110 record;
  EXPECT_EQ(read(record).last_call, kNeverCalled);
  record.number(1048, 0x80210000, 4);  // 2044-01-01: negative as a LongInt
  EXPECT_EQ(read(record).last_call, platform::utc_of_local_time(2335219200));
  record.number(1048, 0x5CD6C000, 4);  // hour 24
  EXPECT_STREQ(read(record).failure, "LastOn is not a DOS date and time");
}

TEST_F(MysticRecord, LengthBytePastItsFieldFails) {
  const struct {
    std::size_t offset;
    unsigned char capacity;
    const char* failure;
  } cases[] = {{117, 25, "City's length byte is past its field"},
               {153, 15, "HomePhone's length byte is past its field"},
               {169, 15, "DataPhone's length byte is past its field"}};
  for (const auto& [offset, capacity, failure] : cases) {
    Record110 record;
    for (const int length : {capacity + 1, 255}) {
      record.byte(offset, static_cast<char>(length));
      EXPECT_STREQ(read(record).failure, failure);
    }
    record.byte(offset, static_cast<char>(capacity));
    EXPECT_EQ(read(record).failure, nullptr) << "a full field is read whole";
  }
}

// A layout of other offsets and widths (a later version's) is read as it says: signed and
// unsigned, 1 to 8 bytes.
TEST_F(MysticRecord, ReadsTheLayoutItIsGiven) {
  MysticLayout layout;
  layout.flags = {0, 2, false};
  layout.city = {10, 40};
  layout.security = {60, 1, true};
  layout.calls = {61, 8, true};
  layout.downloads = {69, 4, false};
  layout.deleted = 0x8000;
  Record110 record;
  record.number(0, 0x0004, 2).text(10, "Kitchener-Waterloo, Ontario, Canada");
  record.number(60, 0xFF, 1).number(61, 5'000'000'000, 8).number(69, 0xFFFFFFFF, 4);
  const HostRecord user = read(record, layout);
  EXPECT_TRUE(user.caller);  // 0x004 is not this layout's deleted bit
  EXPECT_EQ(user.location, "Kitchener-Waterloo, Ontario, Canada");
  EXPECT_EQ(user.level, -1);
  EXPECT_EQ(user.calls, 5'000'000'000);
  EXPECT_EQ(user.downloads, 0xFFFFFFFF);
  record.number(0, 0x8000, 2);
  EXPECT_FALSE(read(record, layout).caller);
}

// What the encoder writes is what the reader takes, but for what Mystic's fields keep: 16-bit
// downloads wrapped, texts cut to their fields, and an earlier longer text's bytes left behind.
TEST_F(MysticRecord, EncoderWritesWhatMysticKeeps) {
  Record110 record;
  HostUser user;
  user.location = "San Antonio, Texas, United States";
  user.telephone = "210-555-0100";
  encode_mystic_record(user, kMystic110Layout, record.data());
  user.location = "Montréal, QC";
  user.telephone = "";
  user.status = HostUser::Status::kLocked;
  user.level = 30;
  user.calls = 3'000'000'000;
  user.messages = 12;
  user.uploads = 7;
  user.downloads = 70'000;
  user.last_call = 1782152758;
  encode_mystic_record(user, kMystic110Layout, record.data());
  const HostRecord read_back = read(record);
  EXPECT_TRUE(read_back.caller);
  EXPECT_EQ(read_back.location,
            "Montr\x82"
            "al, QC");
  EXPECT_EQ(std::string_view(record.data() + 118 + 12, 13), " Texas, Unite");
  EXPECT_EQ(read_back.telephone, "");
  EXPECT_EQ(read_back.level, 30);
  EXPECT_EQ(read_back.calls, 2147483647);  // a LongInt stops there
  EXPECT_EQ(read_back.downloads, 4464);
  EXPECT_EQ(read_back.last_call, platform::utc_of_local_time(1782152758));
  EXPECT_EQ(integer_le(record.data() + 4, 4, false), 0x001);
  for (const auto& [status, flags] :
       {std::pair{HostUser::Status::kDeleted, 0x004}, std::pair{HostUser::Status::kInactive, 0x010},
        std::pair{HostUser::Status::kNetwork, 0x100}, std::pair{HostUser::Status::kActive, 0}}) {
    user.status = status;
    encode_mystic_record(user, kMystic110Layout, record.data());
    EXPECT_EQ(integer_le(record.data() + 4, 4, false), flags);
  }
}

// Which layout a board's users file has: the sysop's declarations, else the version at the
// start of mystic.dat beside the data path (or the sysop's), 1.10's built in and any other's
// from ../docs/records.112.
class MysticLayoutFor : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(scratch_.path() / "data"); }
  std::string data() const { return scratch_ / "data/"; }
  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories((scratch_.path() / name).parent_path());
    write_bytes(scratch_ / name, bytes);
  }
  std::string failure(const MysticChoice& choice = {}) const {
    try {
      mystic_layout_for(data(), choice);
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "";
  }
  ScratchDirectory scratch_;
};

constexpr std::string_view kMovedDeclarations =
    "Type RecUser = Record Extra : Int64; Flags : LongInt; City : String[30];\n"
    "  HomePhone, DataPhone : String[15]; Security : SmallInt; LastOn, Calls : LongInt;\n"
    "  DLs : Word; ULs, Posts : LongInt; End;";

TEST_F(MysticLayoutFor, TheVersionInMysticDat) {
  write("mystic.dat", std::string("\x08"
                                  "1.10 A11") +
                          std::string(100, 'x'));
  EXPECT_EQ(mystic_layout_for(data(), {}), kMystic110Layout);
  write("mystic.dat", std::string("\x08"
                                  "1.12 A48"));
  EXPECT_EQ(failure(), data() + "users.dat: Mystic 1.12 A48 (" + data() +
                           "../mystic.dat) lays out its users as its install's "
                           "docs/records.112 declares, and there is none at " +
                           data() +
                           "../docs/records.112 (copy it there, or name it with "
                           "--mystic-records PATH)");
  write("docs/records.112", std::string(kMovedDeclarations));
  const MysticLayout moved = mystic_layout_for(data(), {});
  EXPECT_EQ(moved.flags.offset, 8u);
  EXPECT_EQ(moved.city, (MysticString{12, 30}));
  EXPECT_EQ(moved.record_size, 8u + 4 + 31 + 32 + 2 + 8 + 2 + 8);
  write("mystic.dat", std::string("\x09"
                                  "1.10 A11"));
  EXPECT_EQ(failure(), data() +
                           "../mystic.dat: does not begin with the version of Mystic that "
                           "wrote it");
}

TEST_F(MysticLayoutFor, TheSysopsChoice) {
  EXPECT_EQ(failure(), data() +
                           "users.dat: which version of Mystic wrote it is not known: "
                           "there is no " +
                           data() +
                           "../mystic.dat (run with --mystic-version 1.10 for Mystic "
                           "1.10, or with --mystic-records PATH naming a later "
                           "version's docs/records.112)");
  EXPECT_EQ(mystic_layout_for(data(), {.version = "1.10"}), kMystic110Layout);
  write("elsewhere/records.112", std::string(kMovedDeclarations));
  // Named declarations stand over any version.
  write("mystic.dat", std::string("\x08"
                                  "1.10 A11"));
  EXPECT_EQ(mystic_layout_for(data(), {.records = scratch_ / "elsewhere/records.112"}).city,
            (MysticString{12, 30}));
  write("elsewhere/broken.112", "Type RecUser = Record Flags : LongInt; End;");
  EXPECT_EQ(failure({.records = scratch_ / "elsewhere/broken.112"}),
            scratch_ / "elsewhere/broken.112" + ": RecUser has no field City, which marvol reads");
}

// The native USERS.DAT is found in any case, so a Mystic board's users.dat would be read as it:
// with mystic.dat above it, it is Mystic's, and the native host refuses it; the hint for a wrong
// --host names Mystic only then.
TEST_F(MysticLayoutFor, TheNativeHostRefusesMysticsUsersFile) {
  write("data/users.dat", std::string(1536, '\0'));
  // As Windows finds it, USERS.DAT.
  const std::string found = kNativeHost.find(kNativeHost, data(), {});
  EXPECT_TRUE(found == data() + "users.dat" || found == data() + "USERS.DAT") << found;
  EXPECT_EQ(other_host_hint(data(), kNativeHost), "");
  write("mystic.dat", std::string("\x08"
                                  "1.10 A11"));
  try {
    kNativeHost.find(kNativeHost, data(), {});
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              found + ": this is a Mystic board's users file (" + data() +
                  "../mystic.dat is there), not the native host's USERS.DAT: run with --host "
                  "mystic");
  }
  EXPECT_THROW(kNativeHost.open(kNativeHost, data(), {}), Failure);
  EXPECT_EQ(other_host_hint(data(), kNativeHost),
            "it holds users.dat, as a Mystic board does: run with --host mystic");
}

}  // namespace
}  // namespace marvol::survey
