/*
 * Feeds short Pascal sources to read_pascal_tokens and checks the tokens, their kinds and lines,
 * and the settings each token points at. Most expectations go by a token's position in the result,
 * so adding or removing a token in a source string shifts the indexes below it. Sources that
 * cannot be read must throw a Failure with the exact reason.
 */
#include "hosts/pascal_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"

namespace marvol::survey {
namespace {

using Kind = PascalToken::Kind;

// Keeps the text of each token and drops its kind, so a quoted text and a name with the same
// letters look alike here.
std::vector<std::string> texts_of(std::string_view source) {
  std::vector<std::string> texts;
  for (const PascalToken& token : read_pascal_tokens(source, "t.pas").tokens) {
    texts.push_back(token.text);
  }
  return texts;
}

// The three comment forms do not nest and each ends only at its own closing mark, so what one
// holds of another's marks is still comment.
TEST(PascalTokens, CommentsOfAllThreeFormsAreLeftOut) {
  // The first comment ends at the brace after c, the second at the star and parenthesis after f,
  // and the third at the line break, which leaves a, d, g and j.
  EXPECT_EQ(texts_of("a { b (* c } d (* e { f *) g // h } i\nj"),
            (std::vector<std::string>{"a", "d", "g", "j"}));
  // An empty comment still parts two names: x and y stay separate tokens. A line comment may also
  // end with the source itself, without a line break.
  EXPECT_EQ(texts_of("x{}y(**)z//"), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(texts_of("A:=b{$PACKRECORDS 1}..C"),
            (std::vector<std::string>{"a", ":=", "b", "..", "c"}));
}

TEST(PascalTokens, NumbersInEachBaseAndTexts) {
  const PascalTokens read = read_pascal_tokens(
      "$1F %101 &17 42 1..10 2.5 1e3 99999999999999999999 'It''s'#13#$0A 'A'", "t.pas");
  std::vector<std::pair<Kind, std::int64_t>> numbers;
  for (const PascalToken& token : read.tokens) {
    if (token.kind == Kind::kNumber || token.kind == Kind::kOtherNumber) {
      numbers.emplace_back(token.kind, token.number);
    }
  }
  // 1..10 is a range of two whole numbers; 2.5, 1e3 and a number past 64 bits are not whole.
  EXPECT_EQ(numbers.size(), 9u);
  // The prefixes give the base: $1F is 16 + 15 = 31, %101 is 4 + 1 = 5, and &17 is octal, 8 + 7 =
  // 15.
  EXPECT_EQ(numbers[0], (std::pair{Kind::kNumber, std::int64_t{31}}));
  EXPECT_EQ(numbers[1], (std::pair{Kind::kNumber, std::int64_t{5}}));
  EXPECT_EQ(numbers[2], (std::pair{Kind::kNumber, std::int64_t{15}}));
  EXPECT_EQ(numbers[3], (std::pair{Kind::kNumber, std::int64_t{42}}));
  EXPECT_EQ(numbers[4], (std::pair{Kind::kNumber, std::int64_t{1}}));
  EXPECT_EQ(numbers[5], (std::pair{Kind::kNumber, std::int64_t{10}}));
  EXPECT_EQ(numbers[6].first, Kind::kOtherNumber);
  EXPECT_EQ(numbers[7].first, Kind::kOtherNumber);
  EXPECT_EQ(numbers[8].first, Kind::kOtherNumber);
  // Quoted pieces and character codes that touch form one token, so the second to last token holds
  // the whole of 'It''s'#13#$0A. The space before 'A' starts a new one.
  const PascalToken& text = read.tokens[read.tokens.size() - 2];
  EXPECT_EQ(text.kind, Kind::kText);
  EXPECT_EQ(text.text, "It's\r\n");
  EXPECT_EQ(read.tokens.back().text, "A");
}

TEST(PascalTokens, DirectivesSetTheLayoutSettingsFromWhereTheyStand) {
  const PascalTokens read = read_pascal_tokens(
      "a {$PACKRECORDS 4} b {$A1} c {$H+,Z4} d {$MODE OBJFPC} e {$IFDEF X}{$PACKSET 4}{$ENDIF} f "
      "(*$LONGSTRINGS OFF*) g",
      "t.pas");
  std::vector<PascalSettings> at;
  // A token holds an index into the settings list, so its settings are looked up through the same
  // result that it came from.
  for (const PascalToken& token : read.tokens) at.push_back(read.settings[token.settings]);
  ASSERT_EQ(at.size(), 7u);
  EXPECT_EQ(at[0].records, "");
  EXPECT_EQ(at[1].records, "{$PACKRECORDS 4}");
  // {$A1} packs fields again, so the setting goes back to empty instead of naming the newer
  // directive.
  EXPECT_EQ(at[2].records, "");
  // One comment with two switches is split, and each setting names its own switch as if it had
  // been written alone.
  EXPECT_EQ(at[3].strings, "{$H+}");
  EXPECT_EQ(at[3].enums, "{$Z4}");
  EXPECT_EQ(at[4].mode, "{$MODE OBJFPC}");
  // A directive between {$IF...} and {$ENDIF} still counts for the tokens after the pair, with a
  // note that it was conditional.
  EXPECT_EQ(at[5].sets, "{$PACKSET 4} inside a {$IF...}");
  EXPECT_EQ(at[6].strings, "");
  EXPECT_EQ(read.tokens[5].conditional_depth, 0);
}

TEST(PascalTokens, LinesAndWhatHasNoEnd) {
  const PascalTokens read = read_pascal_tokens("a\n{ one\ntwo }\r\nb (* *) // c\n\nd", "t.pas");
  ASSERT_EQ(read.tokens.size(), 3u);
  EXPECT_EQ(read.tokens[0].line, 1);
  EXPECT_EQ(read.tokens[1].line, 4);
  EXPECT_EQ(read.tokens[2].line, 6);
  const struct {
    std::string_view source;
    std::string_view reason;
  } broken[] = {
      {"a\nb { never closed\n", "t.pas line 2: a comment opened here has no end"},
      {"a\n\n(* never closed }\n", "t.pas line 3: a comment opened here has no end"},
      {"x = 'open\n';", "t.pas line 1: a text has no end"},
      {"x = #300;", "t.pas line 1: a character code past 255"},
  };
  // For a comment without an end, the line in the reason is where it opens, not where the source
  // runs out.
  for (const auto& [source, reason] : broken) {
    try {
      read_pascal_tokens(source, "t.pas");
      ADD_FAILURE() << source;
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), reason);
    }
  }
}

}  // namespace
}  // namespace marvol::survey
