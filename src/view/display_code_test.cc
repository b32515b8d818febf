/*
 * Runs short byte strings through parse_display_codes and compares the events, and separately
 * checks which form bulletin_form picks for a path and its bytes. The two large parsing tables go
 * through render, which flattens the events into one string, so that a case is just input bytes
 * and expected text. The Mystic and attribute tests read the events directly, which hold more than
 * render shows. Form detection and parsing are tested apart: a parsing case names its form or
 * takes the default, and never asks bulletin_form.
 */
#include "view/display_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace marvol::view {
namespace {

// Events as text: "[BF]" where a character's attribute differs from the one before it, the
// characters themselves, "|" for a line end, "{CLS}" and "{MORE}".
std::string render(const std::vector<Event>& events) {
  std::string out;
  // No attribute byte (0 to 255) equals -1, so the first character prints its colour even when
  // that is the default 07.
  int shown = -1;
  for (const Event& event : events) {
    switch (event.kind) {
      case EventKind::kCharacter:
        // Only characters print a colour. One set before a clear or a line end stays unseen until
        // the next character, which is why "@X0F...@CLS@" followed by CR LF renders as "{CLS}|"
        // without "[0F]".
        if (event.attribute.value != shown) {
          // "[1F]" and its terminating zero take 5 of these 8 bytes; the value is one byte, so two
          // hex digits are enough.
          char code[8];
          std::snprintf(code, sizeof code, "[%02X]", event.attribute.value);
          out += code;
          shown = event.attribute.value;
        }
        // Appends one byte whatever its value, so a zero byte lands in the string and counts in
        // the comparison.
        out += static_cast<char>(event.character);
        break;
      case EventKind::kLineEnd:
        // A line end reads the same as a "|" character in this text. A case that must tell them
        // apart has to look at the event kinds or characters.
        out += '|';
        break;
      case EventKind::kClearScreen:
        out += "{CLS}";
        break;
      case EventKind::kMore:
        out += "{MORE}";
        break;
    }
  }
  return out;
}

struct Case {
  const char* name;
  // A std::string rather than a C string, so that a case can give an explicit length and hold a
  // zero byte.
  std::string bytes;
  std::string expected;
};

// A failed match uses up one byte only, and parsing resumes at the next. In "@X@X1Fa" the second
// "@" is no hex digit, so "@" and "X" become characters, and then "@X1F" is read as a code giving
// 1 << 4 | 15 = 0x1F.
TEST(DisplayCodes, OneTableOfCodesAndText) {
  const Case cases[] = {
      {"plain text starts light grey on black", "AB", "[07]AB"},
      {"colour code", "@X1Fa", "[1F]a"},
      {"lower-case hex digits", "@X1fa@Xabc", "[1F]a[AB]c"},
      {"codes in a row: the last one counts", "@X1F@X2Eq", "[2E]q"},
      {"a colour code stays in force across lines", "@X1Ea\r\nb", "[1E]a|b"},
      {"X must be upper case", "@x1Fa", "[07]@x1Fa"},
      {"non-hex after @X is text", "@XG1z", "[07]@XG1z"},
      {"one hex digit then non-hex", "@X1Gz", "[07]@X1Gz"},
      {"@X1 at the end of the file", "ab@X1", "[07]ab@X1"},
      {"@X at the end of the file", "@X", "[07]@X"},
      {"a lone @", "@", "[07]@"},
      {"@ inside text", "a@b", "[07]a@b"},
      {"@X text then a real code", "@X@X1Fa", "[07]@X[1F]a"},
      {"@ right before a page code", "@@CLS@", "[07]@{CLS}"},
      {"clear screen", "@CLS@x", "{CLS}[07]x"},
      {"more prompt", "a@MORE@b", "[07]a{MORE}b"},
      {"more-on, break-on and X-on show nothing", "@MOREON@@BREAKON@@XON@x", "[07]x"},
      {"Synchronet's Ctrl-A Q shows nothing", "@X0F\x01Q@CLS@x", "{CLS}[0F]x"},
      {"another Ctrl-A is a character", "\x01Pa", "[07]\x01Pa"},
      {"page header line", "@X0F@MOREON@@BREAKON@@CLS@\r\n", "{CLS}|"},
      {"unknown or cut page codes are text", "@MOR@@CLS", "[07]@MOR@@CLS"},
      {"page codes are upper case", "@cls@", "[07]@cls@"},
      {"CR LF ends a line", "a\r\nb\r\n", "[07]a|b|"},
      {"CR without LF is a character", "a\rb", "[07]a\rb"},
      {"LF without CR is a character", "a\nb", "[07]a\nb"},
      {"CR CR LF: one character, one line end", "\r\r\n", "[07]\r|"},
      {"LF CR: two characters", "\n\r", "[07]\n\r"},
      {"code page 437 bytes stay bytes", std::string("\xDB\xB3\x00\x1A", 4),
       std::string("[07]\xDB\xB3\0\x1A", 8)},
  };
  for (const Case& c : cases) {
    // No form is passed, so these cases cover the default, kAtX.
    EXPECT_EQ(render(parse_display_codes(c.bytes)), c.expected) << c.name;
  }
}

// The expected colours follow from the byte's two halves. "ESC[31;43m" maps red to 4 and brown to
// 6, giving 0x64. A pipe colour replaces one half and keeps the other: from 0x14, "|23" gives (23
// << 4) & 0xF0 = 0x70 and keeps the 4, so 0x74; "|24" gives 0x80, the blink bit over black.
TEST(DisplayCodes, AnsiAndWwivForms) {
  const struct {
    const char* name;
    BulletinForm form;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"plain text", BulletinForm::kAnsi, "AB", "[07]AB"},
      {"reset, bold, colours in ANSI order", BulletinForm::kAnsi, "\x1b[0;1;37;44ma", "[1F]a"},
      {"red is the PC's 4, brown 6", BulletinForm::kAnsi, "\x1b[31;43ma", "[64]a"},
      {"blink is a background from 8", BulletinForm::kAnsi, "\x1b[0;5;30;47ma", "[F0]a"},
      {"bold and blink", BulletinForm::kAnsi, "\x1b[0;1;5;37;40ma", "[8F]a"},
      {"parameters add up until a reset", BulletinForm::kAnsi, "\x1b[1ma\x1b[34mb\x1b[0mc\x1b[mD",
       "[0F]a[09]b[07]cD"},
      {"bold and blink off, default colours", BulletinForm::kAnsi,
       "\x1b[1;5;32;41ma\x1b[22;25mb\x1b[39;49mc", "[CA]a[42]b[07]c"},
      {"clear screen, colour kept", BulletinForm::kAnsi, "\x1b[0;1;37;40m\x1b[2Jx", "{CLS}[0F]x"},
      {"home and other sequences show nothing", BulletinForm::kAnsi, "\x1b[1;1Ha\x1b[K\x1b[?7hb",
       "[07]ab"},
      {"a sequence cut short is text", BulletinForm::kAnsi, "a\x1b[1;3", "[07]a\x1b[1;3"},
      {"escape without bracket is text", BulletinForm::kAnsi, "\x1bx", "[07]\x1bx"},
      {"no @X codes in ANSI", BulletinForm::kAnsi, "@X1Fa@CLS@", "[07]@X1Fa@CLS@"},
      {"no pipe codes in ANSI", BulletinForm::kAnsi, "|[J|@!", "[07]|[J|@!"},
      {"CR LF ends a line", BulletinForm::kAnsi, "a\r\nb", "[07]a|b"},
      {"WWIV clear and pause", BulletinForm::kWwiv, "\x1b[0;1;37;40m|[Ja\r\n|@!b",
       "{CLS}[0F]a|{MORE}b"},
      {"other pipes are text", BulletinForm::kWwiv, "|a|[K|@", "[07]|a|[K|@"},
      {"pipe colours: foreground, then 16 plus the background", BulletinForm::kWwiv,
       "|15|17a|04b|23c", "[1F]a[14]b[74]c"},
      {"one digit is a colour too; from 24 the background blinks", BulletinForm::kWwiv,
       "|9a|24|15b", "[09]a[8F]b"},
      {"the clear after pipe colours", BulletinForm::kWwiv, "|15|16|[J|15|16x", "{CLS}[0F]x"},
      {"WWIV knows no @X codes", BulletinForm::kWwiv, "@X1Fa", "[07]@X1Fa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render(parse_display_codes(c.bytes, c.form)), c.expected) << c.name;
  }
}

// The order of the checks in bulletin_form decides these. A WWIV or Mystic clear at the start is
// tested before ".ANS", so it wins over that name, while "@X" bytes in a ".ANS" file still count
// as ANSI. "ANS" without the dot is no such extension, and with no escape sequence it falls
// through to kAtX.
TEST(BulletinForm, ByTheNameThenByTheBytes) {
  const struct {
    const char* path;
    std::string bytes;
    BulletinForm form;
  } cases[] = {
      {"TOWNS.BBS", "@X0F@CLS@", BulletinForm::kAtX},
      {"TOWNS.ANS", "@X0F@CLS@", BulletinForm::kAnsi},
      {"gen/towns.ans", "", BulletinForm::kAnsi},
      {"TOWNS.MSG", "", BulletinForm::kWwiv},
      {"towns.Msg", "\x1b[0m", BulletinForm::kWwiv},
      {"TOWNS.BBS", "\x1b[0;1;37;40m\x1b[2J\r\n", BulletinForm::kAnsi},
      {"TOWNS", "\x1b[0;1;37;40m|[J\r\nrow\r\n", BulletinForm::kWwiv},
      // WWIV's own two files, whatever their names: the clear after the first colour.
      {"TOWNS.ans", "\x1b[0;1;37;40m|[J\x1b[0;1;37;40m\xDB", BulletinForm::kWwiv},
      {"TOWNS.msg", "|15|16|[J|15|16\xDB", BulletinForm::kWwiv},
      {"towns.ans", "\x1b[0;1;37;40m\x1b[2J\r\n", BulletinForm::kAnsi},
      // A town typed with a WWIV code in it makes no WWIV bulletin of an ANSI one.
      {"TOWNS", "\x1b[0;1;37;40m\x1b[2J\r\nPipe|[J\r\n", BulletinForm::kAnsi},
      {"TOWNS.TXT", "plain\r\n", BulletinForm::kAtX},
      {"ANS", "", BulletinForm::kAtX},
      // Mystic's two: "|PO", then the clear after the first colour; or named .asc.
      {"towns.ans", "|PO\x1b[0;1;37;40m|CL\x1b[0;1;37;40m\xDB", BulletinForm::kMystic},
      {"towns.asc", "|PO|15|16|CL|15|16\xDB", BulletinForm::kMystic},
      {"TOWNS.ASC", "", BulletinForm::kMystic},
      {"towns.ans", "\x1b[0;1;37;40m\x1b[2J\r\n|PO|CL\r\n", BulletinForm::kAnsi},
  };
  for (const auto& c : cases) {
    // Several cases share a path, so the bytes are printed too, to tell which one failed.
    EXPECT_EQ(bulletin_form(c.path, c.bytes), c.form) << c.path << " " << c.bytes;
  }
}

// Mystic's pipe colours are WWIV's; "|PO" shows nothing, a "|" of no code is a character and
// "|PI" is one "|".
TEST(DisplayCodes, MysticPageCodes) {
  // "|14" then "|17" turn 0x07 into 0x0E and then 0x1E. "|Z" matches no code, so the pipe is a
  // character and "Z" follows. "|PI" is consumed whole, so the "12" after it is text and not the
  // colour "|12", which would have made the attribute 0x1C.
  const auto events = parse_display_codes("|PO|14|17|CLa|PA|Zb|PI12", BulletinForm::kMystic);
  // Stops the test on a wrong count, since the lines below index up to events[8].
  ASSERT_EQ(events.size(), 9u);
  // The clear comes first because "|PO" and the two colours before it produce no event.
  EXPECT_EQ(events[0].kind, EventKind::kClearScreen);
  EXPECT_EQ(events[1].character, 'a');
  EXPECT_EQ(events[1].attribute.value, 0x1E);
  EXPECT_EQ(events[2].kind, EventKind::kMore);
  EXPECT_EQ(events[3].character, '|');
  EXPECT_EQ(events[4].character, 'Z');
  EXPECT_EQ(events[5].character, 'b');
  EXPECT_EQ(events[6].character, '|');
  EXPECT_EQ(events[6].attribute.value, 0x1E);
  EXPECT_EQ(events[7].character, '1');
  EXPECT_EQ(events[8].character, '2');
}

TEST(DisplayCodes, AttributeParts) {
  // 0x1B splits into background 1 and foreground 0xB = 11, with the top bit clear.
  const Attribute plain{0x1B};
  EXPECT_EQ(plain.background(), 1);
  EXPECT_EQ(plain.foreground(), 11);
  EXPECT_FALSE(plain.blink());
  // A background digit from 8 blinks over background (digit - 8).
  const auto events = parse_display_codes("@XCEa");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].attribute.blink());
  // The digit C is 12 = 8 + 4: the 8 is the blink bit, which background() masks off, leaving 4.
  EXPECT_EQ(events[0].attribute.background(), 4);
  EXPECT_EQ(events[0].attribute.foreground(), 14);
}

}  // namespace
}  // namespace marvol::view
