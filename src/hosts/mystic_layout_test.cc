/*
 * Checks the layout taken from declarations against a complete RecUser written in Pascal, whose
 * offsets must come out as the built-in 1.10 layout. The other tests edit that one text with
 * replaced() and parse it again through layout_of(): one moves and widens fields and compares the
 * shifted offsets, and a table of single edits checks the exact message each refusal gives.
 * Because those messages quote line numbers of the text, adding or removing a line in kUser110
 * means correcting the table too.
 */
#include "hosts/mystic_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "hosts/pascal_records.h"
#include "platform/failure.h"

namespace marvol::survey {
namespace {

// Mystic 1.10's user record written for these tests from the offsets it is known to have,
// with fields of other names filling the spans marvol does not read, in the syntax of Mystic's
// own declarations (the redefined integer names, a set type, a nested record, sizes as
// constants). Each comment gives the offset where the field starts.
constexpr std::string_view kUser110 = R"pas(
{$PACKRECORDS 1}
Const
  NameSize  = 30;   // a handle or a real name
  PhoneSize = 15;
  Options   = 10;

Type
  SmallWord = System.Word;
  Integer   = SmallInt;
  Word      = SmallWord;

  Letters = Set of 1..26;

  Moment = Record
    Stamp : LongInt;
  End;

  RecUser = Record                 { users.dat }
    Number     : LongInt;          // 0
    Flags      : LongInt;          // 4
    Names      : Array[1..2] of String[NameSize];   // 8
    Secret     : String[PhoneSize];                 // 70
    Street     : String[NameSize];                  // 86
    City       : String[25];       (* 117: "city & state" *)
    Postcode   : String[9];        // 143
    HomePhone  : String[PhoneSize];                 // 153
    DataPhone  : String[PhoneSize];                 // 169
    Born       : Moment;           // 185
    Kind       : Char;             // 189
    Mail       : String[60];       // 190
    Answers    : Array[1..Options] of String[60];   // 251
    Note       : String[NameSize];                  // 861
    Look       : String[20];                        // 892
    Access     : Array[1..2] of Letters;            // 913
    Security   : Integer;          // 921
    Unused     : Array[923..1043] of Byte;          // 923
    FirstOn    : LongInt;          // 1044
    LastOn     : LongInt;          // 1048
    Calls      : LongInt;          // 1052
    CallsToday : Word;             // 1056
    DLs        : SmallWord;        // 1058
    DLsToday   : Word;             // 1060
    DLk, DLkToday : LongInt;       // 1062, 1066
    ULs        : LongInt;          // 1070
    ULk        : LongInt;          // 1074
    Posts      : LongInt;          // 1078
    Rest       : Array[1..454] of Byte;             // 1082, to 1536
  End;

Const
  UserLockedOut  = $00000001;
  UserDeleted    = $00000004;
  UserNoLastCall = $00000010;
  UserQWKNetwork = $00000100;
)pas";

// The parser and the layout are given the same file name, so a failure from either begins with
// "records.112".
MysticLayout layout_of(std::string_view text) {
  return mystic_layout_from(PascalDeclarations(text, "records.112"), "records.112");
}

// The offsets hold only if the unread spans are sized correctly as well: Answers takes 10 x 61
// bytes, from 251 to 861, and the two Letters sets take 4 bytes each, from 913 to 921.
TEST(MysticLayout, TheDeclared110RecordGivesTheBuiltInLayout) {
  const MysticLayout layout = layout_of(kUser110);
  EXPECT_EQ(layout, kMystic110Layout);
  // Spelled out, so that a slip in the built-in layout does not hide in the comparison.
  EXPECT_EQ(layout.record_size, 1536u);
  // Offset, size, signedness. The parentheses keep the macro from splitting its arguments at the
  // commas inside the braces.
  EXPECT_EQ(layout.flags, (MysticInteger{4, 4, true}));
  EXPECT_EQ(layout.city, (MysticString{117, 25}));
  EXPECT_EQ(layout.home_phone, (MysticString{153, 15}));
  EXPECT_EQ(layout.data_phone, (MysticString{169, 15}));
  // Two bytes and signed, because the text redefines Integer as SmallInt.
  EXPECT_EQ(layout.security, (MysticInteger{921, 2, true}));
  EXPECT_EQ(layout.last_on, (MysticInteger{1048, 4, true}));
  EXPECT_EQ(layout.calls, (MysticInteger{1052, 4, true}));
  // Unsigned through an alias: SmallWord stands for System.Word.
  EXPECT_EQ(layout.downloads, (MysticInteger{1058, 2, false}));
  EXPECT_EQ(layout.uploads, (MysticInteger{1070, 4, true}));
  EXPECT_EQ(layout.posts, (MysticInteger{1078, 4, true}));
}

// Changes the first occurrence only. A from that is not found fails the test but does not stop it,
// and the text comes back unedited.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string result(text);
  const std::size_t at = result.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // std::string::replace throws out_of_range when given npos, hence the guard.
  if (at != std::string::npos) result.replace(at, from.size(), to);
  return result;
}

// A later version moves fields and grows the record: the layout follows the declarations, and
// so do the flag bits where the declarations give them.
TEST(MysticLayout, FollowsMovedFieldsAndTheDeclaredFlagBits) {
  // Number grows from 4 to 8 bytes and Extra adds 100, so the fields after them move by 104: Flags
  // from 4 to 108, City from 117 to 221.
  std::string text = replaced(kUser110, "    Number     : LongInt;          // 0\n",
                              "    Number     : Int64;\n    Extra : Array[0..99] of Byte;\n");
  // DLs grows from 2 to 4 bytes, which moves the fields behind it by 2 more: ULs goes from 1070 to
  // 1070 + 104 + 2 = 1176, while DLs itself starts at 1058 + 104 = 1162.
  text = replaced(text, "DLs        : SmallWord;", "DLs        : LongInt;");
  // A constant may be an expression: 4 shl 1 gives 8.
  text = replaced(text, "UserDeleted    = $00000004;", "UserDeleted    = $00000004 shl 1;");
  text = replaced(text, "UserQWKNetwork = $00000100;", "");
  const MysticLayout layout = layout_of(text);
  EXPECT_EQ(layout.record_size, 1536u + 104 + 2);
  EXPECT_EQ(layout.flags, (MysticInteger{108, 4, true}));
  EXPECT_EQ(layout.city, (MysticString{221, 25}));
  EXPECT_EQ(layout.downloads, (MysticInteger{1162, 4, true}));
  EXPECT_EQ(layout.uploads, (MysticInteger{1176, 4, true}));
  EXPECT_EQ(layout.deleted, 8u);
  EXPECT_EQ(layout.network, 0x100u);  // not declared: 1.10's
  EXPECT_EQ(layout.locked_out, 1u);
}

// One edit of kUser110, from into to, and the whole message it must cause. The name becomes part
// of the test's name, so it must be unique and made of letters and digits.
struct RefusedCase {
  std::string_view name;
  std::string_view from;
  std::string_view to;
  std::string_view reason;
};

class MysticLayoutRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(MysticLayoutRefused, SaysWhichFieldAndWhy) {
  const RefusedCase& row = GetParam();
  const std::string text = replaced(kUser110, row.from, row.to);
  try {
    // Parsing and layout both happen inside the try, since some rows fail in the declarations
    // themselves and others in the field checks.
    layout_of(text);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), row.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MysticLayoutRefused,
    testing::Values(
        RefusedCase{"MissingField", "    Posts      : LongInt;", "    Postings   : LongInt;",
                    "records.112: RecUser has no field Posts, which marvol reads"},
        RefusedCase{"CityNotAString", "City       : String[25];", "City       : LongInt;  ",
                    "records.112 line 25: RecUser.City is LongInt, where marvol reads a "
                    "String[n]"},
        RefusedCase{"CallsNotAnInteger", "Calls      : LongInt;", "Calls      : Double; ",
                    "records.112 line 40: RecUser.Calls is Double, where marvol reads an "
                    "integer"},
        RefusedCase{"LastOnNotFourBytes", "LastOn     : LongInt;", "LastOn     : Word;   ",
                    "records.112 line 39: RecUser.LastOn is Word, where marvol reads a "
                    "four-byte integer (LongInt)"},
        RefusedCase{"FlagsASet", "Flags      : LongInt;", "Flags      : Letters;",
                    "records.112 line 21: RecUser.Flags is Letters, where marvol reads an "
                    "integer"},
        RefusedCase{"NoUserRecord", "RecUser = Record", "RecUsers = Record",
                    "records.112: no type RecUser is declared"},
        RefusedCase{"FlagBitNotANumber", "UserDeleted    = $00000004;", "UserDeleted = 'x';",
                    "records.112 line 53: UserDeleted is not a whole-number constant"}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace marvol::survey
