/*
 * Pins down how text from outside is made fit to show: control bytes and invalid UTF-8 become
 * visible escapes, overlong text loses its middle, and Failure applies the same escaping to its
 * reason.
 */
#include "platform/printable.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"

namespace marvol::platform {
namespace {

TEST(Printable, EscapesControlBytesAndBytesThatAreNoCharacter) {
  // Literals are split after a hex escape where the next letter or digit would be read as part of
  // it, as in "\xa9" before "al". The NUL case passes its length, 8, since construction from the
  // bare literal would stop at the NUL.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"TOWNS.BBS: cannot create", "TOWNS.BBS: cannot create"},
      {"a\nmarvol: forged", "a\\nmarvol: forged"},
      {"\x1b]0;title\x07\r\t", "\\x1b]0;title\\x07\\r\\t"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"del\x7f", "del\\x7f"},
      {"Montr\xc3\xa9"
       "al",
       "Montr\xc3\xa9"
       "al"},  // UTF-8 stands
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},  // a C1 control in UTF-8
      {"\x9b"
       "2J",
       "\\x9b2J"},                                     // a bare C1 byte
      {"cp437 \x82t\xe9", "cp437 \\x82t\\xe9"},        // not UTF-8
      {"\xe2\x82", "\\xe2\\x82"},                      // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                      // overlong
      {"C:\\HOST\\USERS.DAT", "C:\\HOST\\USERS.DAT"},  // backslashes stand
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}

TEST(Printable, LongTextIsCutInTheMiddleWithAMark) {
  // NOLINTNEXTLINE(bugprone-string-constructor): a name far longer than any system takes
  const std::string name(100'000'000, 'D');
  const std::string shown = printable(name + "/USERS.DAT: cannot open: File name too long");
  EXPECT_LT(shown.size(), 500u);
  EXPECT_TRUE(shown.starts_with(std::string(240, 'D') + " [... "));
  EXPECT_NE(shown.find(" bytes cut ...] "), std::string::npos);
  EXPECT_TRUE(shown.ends_with("D/USERS.DAT: cannot open: File name too long"));
  // 480 bytes, twice the 240 kept at the front above, still pass uncut.
  EXPECT_EQ(printable(std::string(480, 'x')), std::string(480, 'x'));
  // A cut never splits a character.
  std::string accented;
  // Two bytes each make 800, enough to force a cut; half a character would be invalid UTF-8 and
  // show up as a \x escape.
  for (int i = 0; i < 400; ++i) accented += "\xc3\xa9";
  EXPECT_EQ(printable(accented).find("\\x"), std::string::npos);
}

TEST(Printable, EveryFailureReasonIsOnePrintableLine) {
  const Failure failure("ESC\x1b[2J.BBS\nmarvol: forged: cannot create", 1);
  EXPECT_EQ(std::string(failure.what()), "ESC\\x1b[2J.BBS\\nmarvol: forged: cannot create");
}

}  // namespace
}  // namespace marvol::platform
