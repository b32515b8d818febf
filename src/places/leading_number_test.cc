/*
 * Checks the leading-number reader against tables of texts, each paired with the exact value
 * expected or with part of the reason for failing. Each table row becomes a test of its own, named
 * after its text by a shared helper, so a failing run shows which text was misread. Value rows go
 * through the reader that returns a result; failure rows go through that one and the throwing one,
 * which must agree on the reason. A last test narrows a few telephone readings to single
 * precision.
 */
#include "places/leading_number.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace marvol::survey {
namespace {

// A telephone field: the text, NUL-padded to 31 bytes.
std::string field(const std::string& text) {
  std::string bytes = text;
  // resize also cuts, so a text longer than 31 bytes would lose its end here.
  bytes.resize(31, '\0');
  return bytes;
}

// The member text has the same name as in BadText because case_name reads it from either type.
struct Reading {
  std::string text;
  double value;
};

// A case's name spelled from its text: letters and digits as they are, other characters by
// name, the NUL padding of a field left out, cut after 40 characters with the case's number.
std::string text_name(const std::string& text, std::size_t index) {
  // The test framework accepts only letters, digits and underscores in these names and rejects
  // duplicates within a suite, hence the words for signs.
  static const std::map<char, std::string_view> kSpelled = {
      {' ', "_"},    {'-', "Dash"},  {'+', "Plus"}, {'.', "Point"}, {'%', "Percent"},
      {'&', "Amp"},  {'/', "Slash"}, {'(', "Open"}, {')', "Close"}, {'!', "Bang"},
      {'#', "Hash"}, {'\r', "Cr"},   {'\n', "Lf"},  {'\t', "Tab"}};
  // For an empty or all-NUL text find_last_not_of gives npos, and npos + 1 wraps to 0, so shown is
  // empty. A NUL between other characters stays and is spelled "Byte0".
  const std::string_view shown(text.data(), text.find_last_not_of('\0') + 1);
  // Two names, because the telephone table holds both a field of 31 NULs and an empty text.
  if (shown.empty()) return text.empty() ? "Empty" : "Nuls";
  std::string name;
  for (const char c : shown) {
    // isalnum is undefined for negative values, which a plain char from 128 up can have.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (const auto spelled = kSpelled.find(c); spelled != kSpelled.end()) {
      name += spelled->second;
    } else {
      name += "Byte" + std::to_string(static_cast<unsigned char>(c));
    }
  }
  // Long texts may share their first 40 characters; the index keeps them apart. "1" with 400
  // zeros, third in its table, ends in "_2".
  if (name.size() > 40) name = name.substr(0, 40) + "_" + std::to_string(index);
  return name;
}

template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return text_name(info.param.text, info.index);
}

class LeadingNumberValue : public testing::TestWithParam<Reading> {};

// The comparison is exact, with no tolerance, since the rule promises correct rounding. The sign
// bit needs its own check because -0.0 == 0.0: "-1E-400" must give -0.0, but "-.E5", having no
// digit, plain 0.
TEST_P(LeadingNumberValue, GivesTheValue) {
  const LeadingNumber number = read_leading_number(GetParam().text);
  ASSERT_EQ(number.failure, nullptr) << number.failure;
  EXPECT_EQ(number.value, GetParam().value);
  EXPECT_EQ(std::signbit(number.value), std::signbit(GetParam().value));
}

// A blank joins digits while a sign ends them: "303 555-0100" is 303555, "303-555-0100" is 303. In
// "303E2-0100" the E2 is an exponent, so 303 * 100 = 30300.
INSTANTIATE_TEST_SUITE_P(
    TelephoneFields, LeadingNumberValue,
    testing::Values(Reading{field("303-555-0100"), 303}, Reading{field("   303-555-0100"), 303},
                    Reading{field("303/555-0100"), 303}, Reading{field("(303) 555-0100"), 0},
                    Reading{field("303 555-0100"), 303555}, Reading{field("303.555.0100"), 303.555},
                    Reading{field("1-303-555-0100"), 1},
                    Reading{field("+1 303 555 0100"), 13035550100.0},
                    Reading{field("303E2-0100"), 30300},
                    Reading{field("303.00001-555-0100"), 303.00001},
                    Reading{std::string(31, '\0'), 0}, Reading{field("\t\n 919-555-0100"), 919},
                    Reading{field("9\r1\n9\t-555"), 919}, Reading{"", 0}),
    case_name<Reading>);

INSTANTIATE_TEST_SUITE_P(
    Decimal, LeadingNumberValue,
    testing::Values(
        // Sign, point and blanks anywhere in the number.
        Reading{"-42", -42}, Reading{"+ 4 2", 42}, Reading{"- .5", -0.5}, Reading{"5.", 5},
        Reading{"1.2.3", 1.2}, Reading{"12-3", 12}, Reading{"1+2", 1}, Reading{"--5", 0},
        Reading{"\r17", 17},
        // The exponent: E or D in either case, with sign and blanks; the letter alone is 0.
        Reading{"1E3", 1000}, Reading{"1e3", 1000}, Reading{"1D3", 1000}, Reading{"1d3", 1000},
        Reading{"25E-1", 2.5}, Reading{"1 E + 2", 100}, Reading{"7E", 7}, Reading{"7E-", 7},
        Reading{"7Ex", 7}, Reading{".5E1", 5},
        // No digit before the exponent: 0, whatever follows.
        Reading{"E5", 0}, Reading{"-.E5", 0}, Reading{"Dallas", 0}, Reading{".", 0},
        Reading{"x12", 0},
        // Exact decimal readings beyond 64 bits, and a value too small for a double.
        Reading{"123456789012345678901234567890", 123456789012345678901234567890.0},
        Reading{"0.1", 0.1}, Reading{"1E308", 1e308}, Reading{"1E-400", 0},
        Reading{"-1E-400", -0.0}, Reading{"0E999999", 0},
        Reading{"0000000000000000000000000001", 1},
        // A "%" or "&" after a fitting whole number, and characters with no effect.
        Reading{"32767%", 32767}, Reading{"-32768 %", -32768}, Reading{"2147483647&", 2147483647},
        Reading{"-2147483648&", -2147483648.0}, Reading{"10!", 10}, Reading{"10#", 10},
        Reading{"(5)%", 0}),
    case_name<Reading>);

// The values sit around the change of width: &H8000 is 32768 - 65536 = -32768, while &H10000 is
// past 65535 and stays 65536. In "&178" the 8 is no octal digit, which leaves 1 * 8 + 7 = 15.
INSTANTIATE_TEST_SUITE_P(
    WholeNumberNotation, LeadingNumberValue,
    testing::Values(Reading{"&H1F", 31}, Reading{"&hff", 255}, Reading{"&HFFFF", -1},
                    Reading{"&H8000", -32768}, Reading{"&H7FFF", 32767}, Reading{"&H10000", 65536},
                    Reading{"&HFFFFFFFF", -1}, Reading{"&H80000000", -2147483648.0},
                    Reading{"&O17", 15}, Reading{"&o17", 15}, Reading{"&17", 15},
                    Reading{"  &777", 511}, Reading{"&H000000001", 1}, Reading{"&H 1F", 0},
                    Reading{"&H", 0}, Reading{"&", 0}, Reading{"&H-1F", 0}, Reading{"&8", 0},
                    Reading{"&H1FG", 31}, Reading{"&178", 15}, Reading{"&HFFFF%", -1},
                    Reading{"&HFFFFFFFF&", -1}),
    case_name<Reading>);

// Floats near 303 lie about 0.00003 apart, so the extra 0.00001 rounds away.
TEST(LeadingNumber, SinglePrecisionReadingsOfTheTelephoneTable) {
  EXPECT_EQ(static_cast<float>(leading_number(field("303.00001-555-0100"))), 303.0f);
  EXPECT_EQ(static_cast<float>(leading_number(field("+1 303 555 0100"))), 13035550100.0f);
  EXPECT_EQ(static_cast<float>(leading_number(field("303.555.0100"))), 303.555f);
}

struct BadText {
  std::string text;
  const char* reason_part;
};

class LeadingNumberFailure : public testing::TestWithParam<BadText> {};

// The null check has to stop the test first, as strstr must not be given a null pointer.
TEST_P(LeadingNumberFailure, FailsWithReason) {
  const LeadingNumber number = read_leading_number(GetParam().text);
  ASSERT_NE(number.failure, nullptr) << number.value;
  EXPECT_NE(std::strstr(number.failure, GetParam().reason_part), nullptr) << number.failure;
  try {
    leading_number(GetParam().text);
    // Reached only when leading_number returns instead of throwing.
    ADD_FAILURE() << "no failure thrown";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), number.failure);
  }
}

// "0.000001E315" equals 1E309, so the limit applies to the whole value and not to the exponent
// alone. "303 555 %" reads as 303555, above 32767.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumberFailure,
    testing::Values(BadText{"1E309", "too large"}, BadText{"-1E309", "too large"},
                    BadText{"1" + std::string(400, '0'), "too large"},
                    BadText{"0.000001E315", "too large"},
                    BadText{"1E99999999999999999999", "too large"}, BadText{"32768%", "\"%\""},
                    BadText{"-32769%", "\"%\""}, BadText{"1.0%", "\"%\""}, BadText{"1.%", "\"%\""},
                    BadText{"1E2%", "\"%\""}, BadText{"5E-%", "\"%\""}, BadText{"%", "\"%\""},
                    BadText{"- %", "\"%\""}, BadText{"303 555 %", "\"%\""},
                    BadText{"2147483648&", "\"&\""}, BadText{"1.5&", "\"&\""},
                    BadText{"\r&H10", "\"&\""}, BadText{"&H100000000", "wider than 32 bits"},
                    BadText{"&H10000%", "\"%\""}, BadText{"&H%", "\"%\""}),
    case_name<BadText>);

}  // namespace
}  // namespace marvol::survey
