/*
 * Checks the record layouts and constant values that PascalDeclarations computes from short Pascal
 * texts. The tests parse a text, ask for a record or a constant by name, and compare offsets,
 * sizes and spellings, or the reason of the Failure. Tables of rows cover the sizes of single
 * types and the declarations that must be refused. The last tests go on using an object after it
 * has thrown, and check nesting limits and alignment settings.
 */
#include "hosts/pascal_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace marvol::survey {
namespace {

// One field as it should be laid out. The views point at string literals, which outlive the tests.
struct Expected {
  std::string_view name;
  std::size_t offset;
  std::size_t size;
  PascalKind kind;
  std::string_view spelling;
};

void expect_fields(const PascalRecord& record, const std::vector<Expected>& expected) {
  // Stops before an index past the shorter list. ASSERT_EQ leaves this helper only, so the calling
  // test carries on after the failure is noted.
  ASSERT_EQ(record.fields.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const PascalField& field = record.fields[i];
    EXPECT_EQ(field.name, expected[i].name);
    EXPECT_EQ(field.offset, expected[i].offset) << field.name;
    EXPECT_EQ(field.type.size, expected[i].size) << field.name;
    EXPECT_EQ(field.type.kind, expected[i].kind) << field.name;
    // The spelling keeps the declaration's own case, but a type written over several lines comes
    // back on one, with single spaces between its words.
    EXPECT_EQ(field.type.spelling, expected[i].spelling) << field.name;
  }
}

// A unit around the declarations, with what a layout never needs (a typed constant, a pointer,
// a procedure type, a text constant) beside them; constants as sizes; records nested, in
// arrays, packed; the last field without its ";"; words in any case.
constexpr std::string_view kShapes = R"pas(Unit Shapes;
{$MODE DELPHI} {$LONGSTRINGS OFF}
Interface

Uses SysUtils;

Const
  Lines = 4;
  Wide  = Lines * 2 + 1;
  Mask  = $10;
  Title = 'Sha' + 'pes';
  Table : Array[0..1] of Byte = (1, 2);

Type
  Point = record X, Y : SmallInt; END;
  PShape = ^Shape;
  Shape = Packed Record
    Corners : Array[1..Lines] of Point;
    Caption : String[Wide];
    Inner   : Record
      Kind  : Byte;
      Marks : Array[Boolean] of Word;
    End;
    Grid    : ARRAY[1..2, 0..2] of Byte;
    Names   : Array[1..3] of Record A : Char; B : String[Mask div 4]; End;
    Spare   : Array[1..SizeOf(Point)] of Byte;
    Last    : LongInt
  end;
  Handler = procedure(const X : Integer) of object;

Implementation
End.
)pas";

TEST(PascalRecords, LaysOutNestedRecordsArraysAndConstantSizes) {
  const PascalDeclarations declarations(kShapes, "shapes.pas");
  // Asked for in capitals, the record still gives its name as the declaration writes it.
  const PascalRecord shape = declarations.record("SHAPE");
  EXPECT_EQ(shape.name, "Shape");
  EXPECT_EQ(shape.size, 63u);
  // Offsets add up with no gaps. Corners is 4 points of 4 bytes, 16 in all; Wide is 4 * 2 + 1 = 9,
  // so Caption takes 10 bytes and Inner starts at 26. An element of Names is one Char and a
  // String[4], 1 + 5 = 6 bytes, and three of them make 18. Last starts at 59 and ends the record
  // at 63.
  expect_fields(shape, {{"Corners", 0, 16, PascalKind::kArray, "Array[1..Lines] of Point"},
                        {"Caption", 16, 10, PascalKind::kString, "String[Wide]"},
                        {"Inner", 26, 5, PascalKind::kRecord,
                         "Record Kind : Byte; Marks : Array[Boolean] of Word; End"},
                        {"Grid", 31, 6, PascalKind::kArray, "ARRAY[1..2, 0..2] of Byte"},
                        {"Names", 37, 18, PascalKind::kArray,
                         "Array[1..3] of Record A : Char; B : String[Mask div 4]; End"},
                        {"Spare", 55, 4, PascalKind::kArray, "Array[1..SizeOf(Point)] of Byte"},
                        {"Last", 59, 4, PascalKind::kInteger, "LongInt"}});
  // The result points into the record's own fields, so it must not be used after the record is
  // gone.
  EXPECT_EQ(shape.field("caption"), &shape.fields[1]);
  EXPECT_EQ(shape.field("Missing"), nullptr);
  EXPECT_EQ(shape.fields[1].type.capacity, 9u);
  EXPECT_EQ(shape.fields[1].line, 19);
  EXPECT_EQ(declarations.integer_constant("wide"), 9);
  EXPECT_EQ(declarations.integer_constant("Mask"), 16);
  // A name that is not declared gives nothing, whereas Title is declared as a text and therefore
  // throws.
  EXPECT_EQ(declarations.integer_constant("Nothing"), std::nullopt);
  EXPECT_THROW(declarations.integer_constant("Title"), Failure);
}

// Sizes are often sums of other constants; what has no whole value (a real quotient, a sum past
// 64 bits) is refused where it is used, never wrapped.
TEST(PascalRecords, ConstantExpressions) {
  // The rows pin down how tightly operators bind. In "$FF and not $0F or 1 xor 3", not comes first
  // and then and, giving 240; or and xor follow from left to right, giving 241 and then 242.
  // Likewise 17 mod 5 - 17 div 5 is 2 - 3 = -1.
  const struct {
    std::string_view expression;
    // Nothing here means that the expression must be refused. 10 / 2 is such a case although it
    // comes out even, because "/" gives a real number.
    std::optional<std::int64_t> value;
  } cases[] = {
      {"2 + 3 * 4", 14},
      {"(2 + 3) * 4", 20},
      {"-5 + 2", -3},
      {"17 mod 5 - 17 div 5", -1},
      {"1 shl 10 shr 2", 256},
      {"$FF and not $0F or 1 xor 3", 242},
      {"Ord('A') + Ord(#9)", 74},
      {"High(Byte) - Low(SmallInt)", 255 + 32768},
      {"SizeOf(Pair) * Base", 80},
      {"$7FFFFFFFFFFFFFFF - 1 + 1", INT64_MAX},
      {"$7FFFFFFFFFFFFFFF + 1", std::nullopt},
      {"-$7FFFFFFFFFFFFFFF * 2", std::nullopt},
      {"10 / 2", std::nullopt},
      {"1.5", std::nullopt},
      {"'ab' + 'c'", std::nullopt},
  };
  for (const auto& [expression, value] : cases) {
    // Each expression gets a source of its own, with Base and Pair declared ahead of X so that it
    // may use them: SizeOf(Pair) * Base is 16 * 5 = 80.
    const PascalDeclarations declarations(
        "Const Base = 5;\nType Pair = Record A, B : Int64; End;\nConst X = " +
            std::string(expression) + ";",
        "t.pas");
    if (value) {
      EXPECT_EQ(declarations.integer_constant("X"), value) << expression;
    } else {
      EXPECT_THROW(declarations.integer_constant("X"), Failure) << expression;
    }
  }
}

// A built-in name redefined counts from its redefinition on; System.Word stays the built-in.
TEST(PascalRecords, RedefinedNamesCountFromTheirDeclaration) {
  // The whole text is parsed before either record is asked for, so a name's meaning has to follow
  // from where it is used and not from its last declaration.
  const PascalDeclarations declarations(R"pas(
Type
  Early = Record A : Integer; B : Word; End;
  SmallWord = System.Word;
  Integer   = SmallInt;
  Word      = LongInt;
  Late = Record A : Integer; B : Word; C : SmallWord; D : System.Word; End;
)pas",
                                        "t.pas");
  // Early stands before the redefinitions, so its Integer has 4 bytes and its Word 2.
  expect_fields(declarations.record("Early"), {{"A", 0, 4, PascalKind::kInteger, "Integer"},
                                               {"B", 4, 2, PascalKind::kInteger, "Word"}});
  const PascalRecord late = declarations.record("Late");
  EXPECT_EQ(late.size, 10u);
  // After them Integer is a SmallInt of 2 bytes and Word a LongInt of 4, while SmallWord and
  // System.Word keep 2: 2 + 4 + 2 + 2 = 10. The spelling stays that of the field, not of the type
  // behind the name.
  expect_fields(late, {{"A", 0, 2, PascalKind::kInteger, "Integer"},
                       {"B", 2, 4, PascalKind::kInteger, "Word"},
                       {"C", 6, 2, PascalKind::kInteger, "SmallWord"},
                       {"D", 8, 2, PascalKind::kInteger, "System.Word"}});
  // The sign comes through the redefinition too: SmallInt is signed and the built-in Word is not.
  EXPECT_TRUE(late.fields[0].type.is_signed);
  EXPECT_FALSE(late.fields[2].type.is_signed);
}

// Sizes as Free Pascal 3.2.2 gives them in Mystic's settings (Delphi mode, short strings,
// packed records); each row was checked against the compiler.
struct SizeCase {
  // Becomes part of the test's name, so it must be unique in the table and hold no spaces or
  // punctuation.
  std::string_view name;
  std::string_view type;
  std::size_t size;
};

class PascalTypeSize : public testing::TestWithParam<SizeCase> {};

TEST_P(PascalTypeSize, AsTheCompilerLaysItOut) {
  // Colour is declared ahead of T in each text so that a row can use it as a type, a set's base or
  // an array's index.
  const std::string text =
      "Type Colour = (Red, Green, Blue);\n  T = Record F : " + std::string(GetParam().type) +
      "; End;";
  // The declarations are a temporary that is gone after this line; the record can still be read
  // because it holds its own strings and fields.
  const PascalRecord record = PascalDeclarations(text, "t.pas").record("T");
  ASSERT_EQ(record.fields.size(), 1u);
  // F is the only field and starts at 0, so the record's size is the size of the type under test,
  // even for the empty record of 0 bytes.
  EXPECT_EQ(record.size, GetParam().size);
}

// A set's size depends on the bytes its elements fall in: 250..255 all lie in byte 31 and take 1,
// while 0..20 spans three bytes and takes 4. A subrange takes the smallest integer that holds both
// bounds, so -129..0 needs 2 bytes and -1..65535 needs 4. An array multiplies: three Colour values
// of a 4-byte LongInt make 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, PascalTypeSize,
    testing::Values(
        SizeCase{"SetBelow16", "Set of 1..10", 2}, SizeCase{"SetTo26", "Set of 1..26", 4},
        SizeCase{"SetOfThreeBytesTakesFour", "Set of 0..20", 4},
        SizeCase{"SetOfFiveBytes", "Set of 0..32", 5}, SizeCase{"SetOfSixBytes", "Set of 0..40", 6},
        SizeCase{"SetHighOnly", "Set of 250..255", 1}, SizeCase{"SetOfChar", "Set of Char", 32},
        SizeCase{"SetOfByte", "Set of Byte", 32}, SizeCase{"SetOfLetters", "Set of 'a'..'z'", 4},
        SizeCase{"SetOfEnumeration", "Set of Colour", 1}, SizeCase{"Enumeration", "Colour", 1},
        SizeCase{"InlineEnumeration", "(North, South)", 1}, SizeCase{"SubrangeByte", "0..255", 1},
        SizeCase{"SubrangeShortInt", "-128..127", 1}, SizeCase{"SubrangeJustSigned", "-129..0", 2},
        SizeCase{"SubrangeWord", "0..65535", 2}, SizeCase{"SubrangePastWord", "0..65536", 4},
        SizeCase{"SubrangeSignedPastSmallInt", "-1..65535", 4},
        SizeCase{"SubrangeLongWord", "0..4294967295", 4},
        SizeCase{"SubrangePastLongWord", "0..4294967296", 8},
        SizeCase{"SubrangeOfChar", "'A'..'Z'", 1}, SizeCase{"IntegerInDelphiMode", "Integer", 4},
        SizeCase{"BareStringIsShort", "String", 256}, SizeCase{"ShortString", "ShortString", 256},
        SizeCase{"WordBool", "WordBool", 2}, SizeCase{"LongBool", "LongBool", 4},
        SizeCase{"Int64", "Int64", 8}, SizeCase{"Single", "Single", 4}, SizeCase{"Comp", "Comp", 8},
        SizeCase{"ArrayByChar", "Array[Char] of Byte", 256},
        SizeCase{"ArrayByEnumeration", "Array[Colour] of LongInt", 12},
        SizeCase{"ArrayOfArrays", "Array[1..3] of Array[1..2] of Word", 12},
        SizeCase{"EmptyRecord", "Record End", 0}),
    [](const testing::TestParamInfo<SizeCase>& row) { return std::string(row.param.name); });

struct RefusedCase {
  std::string_view name;
  std::string_view text;  // declares T
  // The full message: file, line, the path to the field in brackets such as (T.A), then the
  // reason.
  std::string_view reason;
};

class PascalRecordRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(PascalRecordRefused, NamesTheLineAndWhy) {
  try {
    PascalDeclarations(GetParam().text, "t.pas").record("T");
    // Reached only when no Failure was thrown, so a declaration that is wrongly accepted cannot
    // pass unnoticed.
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    // Compared whole, so any change to a message's wording, line or path has to be made in its row
    // as well.
    EXPECT_EQ(std::string(failure.what()), GetParam().reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PascalRecordRefused,
    testing::Values(
        RefusedCase{"Pointer", "Type T = Record A : Byte;\n B : ^Byte; End;",
                    "t.pas line 2 (T.B): a pointer, whose size depends on the platform"},
        RefusedCase{"VariantPart", "Type T = Record A : Byte;\n case Byte of 0: (B : Word); End;",
                    "t.pas line 2 (T): a variant part (\"case\"), which is not read"},
        RefusedCase{"DynamicArray", "Type T = Record A : Array of Byte; End;",
                    "t.pas line 1 (T.A): a dynamic array (\"Array of\"), which a record holds "
                    "as a pointer"},
        RefusedCase{"UnknownType", "Type T = Record A : Mystery; End;",
                    "t.pas line 1 (T.A): unknown type Mystery"},
        RefusedCase{"TypeUsedBeforeItsDeclaration",
                    "Type T = Record A : Later; End;\n Later = Byte;",
                    "t.pas line 1 (T.A): unknown type Later"},
        RefusedCase{"Real", "Type T = Record A : Real; End;",
                    "t.pas line 1 (T.A): Real, which is not laid out for sure: its size depends "
                    "on the platform"},
        RefusedCase{"IntegerInAnotherMode", "{$MODE FPC}\nType T = Record A : Integer; End;",
                    "t.pas line 2 (T.A): Integer, whose size this file's {$MODE FPC} leaves "
                    "unknown"},
        RefusedCase{"LongStrings", "{$H+}\nType T = Record A : String; End;",
                    "t.pas line 2 (T.A): String, which this file's {$H+} makes a pointer"},
        RefusedCase{"AlignedRecord",
                    "{$PACKRECORDS C}\nType T = Record A : Byte; B : LongInt; End;",
                    "t.pas line 2 (T): a record laid out by {$PACKRECORDS C}, with gaps for "
                    "alignment (only packed records are read)"},
        RefusedCase{"AlignedEnumeration", "{$PACKENUM 4}\nType T = Record A : (X, Y); End;",
                    "t.pas line 2 (T.A): an enumeration, whose size this file's {$PACKENUM 4} "
                    "leaves unknown"},
        RefusedCase{"LongShortString", "Const N = 300;\nType T = Record A : String[N]; End;",
                    "t.pas line 2 (T.A): a string of 300 characters (String[n] holds 1 to 255)"},
        RefusedCase{"LargeSet", "Type T = Record A : Set of 0..300; End;",
                    "t.pas line 1 (T.A): a set of 0..300 (a set holds elements 0 to 255)"},
        RefusedCase{"DeclaredTwiceUnderIfdef",
                    "{$IFDEF WIN32}\nConst N = 10;\n{$ELSE}\nConst N = 12;\n{$ENDIF}\n"
                    "Type T = Record A : String[N]; End;",
                    "t.pas line 6 (T.A): N is declared twice (lines 2 and 4), under different "
                    "{$IF...}s or by mistake"},
        RefusedCase{"FieldUnderIfdef",
                    "Type T = Record A : Byte;\n{$IFDEF WIN32} B : Word; {$ENDIF}\nEnd;",
                    "t.pas line 2 (T): part of the declaration lies inside {$IF...} ... "
                    "{$ENDIF}"},
        RefusedCase{"ItselfInside", "Type T = Record A : Byte;\n B : T; End;",
                    "t.pas line 1 (T.B): T is declared in terms of itself"},
        RefusedCase{"NoEnd", "Type T = Record A : Byte;\n B : Word;\n",
                    "t.pas line 2 (T): a record that has no \"End\""},
        RefusedCase{"Method", "Type T = Record A : Byte;\n procedure Go; End;",
                    "t.pas line 2 (T): \"procedure\" in a record, where a field was expected"},
        RefusedCase{"SecondFieldOfAName", "Type T = Record A : Byte;\n a : Word; End;",
                    "t.pas line 2 (T): a second field a"},
        RefusedCase{"PastAGibibyte",
                    "Type T = Record A : Array[1..100000] of Array[1..100000] of Byte; End;",
                    "t.pas line 1 (T.A): an array of more than 1 GiB"},
        RefusedCase{"DivisionByZero", "Type T = Record A : String[4 div 0]; End;",
                    "t.pas line 1 (T.A): a division by zero"},
        RefusedCase{"TextAsASize", "Const N = 'ten';\nType T = Record A : String[N]; End;",
                    "t.pas line 2 (T.A): \"N\" is not a whole number"},
        RefusedCase{"ConstantAsAType", "Const N = 10;\nType T = Record A : N; End;",
                    "t.pas line 2 (T.A): N is a constant, where a type was expected"},
        RefusedCase{"NotARecord", "Type T = LongInt;",
                    "t.pas line 1 (T): T is LongInt, not a record"},
        RefusedCase{"NotDeclared", "Type U = Record End;", "t.pas: no type T is declared"}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

// Nesting past any real declaration's is refused before it uses up the stack, and a failed
// call leaves nothing half done for the next.
TEST(PascalRecords, DeepNestingIsRefused) {
  std::string records = "Type T = Record A : ";
  std::string expression = "Const N = ";
  std::string ends;
  std::string closing;
  // Each "Record A : " gets its " End;" and each "(" its ")", so the text is well formed and only
  // its depth can be refused.
  for (int i = 0; i < 5000; ++i) {
    records += "Record A : ";
    ends += " End;";
    expression += "(";
    closing += ")";
  }
  const PascalDeclarations deep(records + "Byte;" + ends + " End;\n" + expression + "1" + closing +
                                    ";\nType U = Record B : Word; End;",
                                "t.pas");
  EXPECT_THROW(deep.record("T"), Failure);
  EXPECT_THROW(deep.integer_constant("N"), Failure);
  // U is sound and stands after both deep declarations. Its 2 bytes show that the two failures
  // neither spoiled the object nor kept the parser from reading on.
  EXPECT_EQ(deep.record("U").size, 2u);
  std::string names = "Type N0 = Byte;\n";
  // Here the depth comes from names and not from brackets: N150 stands for N149 and so on down to
  // N0, a chain of 150 steps that is past the limit of 100.
  for (int i = 1; i <= 150; ++i) {
    names += "  N" + std::to_string(i) + " = N" + std::to_string(i - 1) + ";\n";
  }
  const PascalDeclarations chained(names + "  T = Record A : N150; B : N10; End;", "t.pas");
  try {
    chained.record("T");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    // Looks for the limit's wording only, since the rest of the message is not what this test is
    // about.
    EXPECT_NE(std::string(failure.what()).find("nested more than 100 deep"), std::string::npos);
  }
}

// Packed Record is packed whatever {$PACKRECORDS} says; a setting in force again after another
// applies from where it stands.
TEST(PascalRecords, PackedRecordsUnderAnyAlignment) {
  const PascalDeclarations declarations(R"pas(
{$PACKRECORDS 8}
Type
  Kept = Packed Record A : Byte; B : LongInt; End;
{$PACKRECORDS 1}
  Plain = Record A : Byte; B : Int64; End;
)pas",
                                        "t.pas");
  // 1 + 4 = 5 bytes. Laid out with alignment, B would start at offset 4 and the record would take
  // 8.
  EXPECT_EQ(declarations.record("Kept").size, 5u);
  // Plain is not marked Packed, so its 1 + 8 = 9 bytes depend on the setting of 1 that stands just
  // before it.
  EXPECT_EQ(declarations.record("Plain").size, 9u);
}

}  // namespace
}  // namespace marvol::survey
