/*
 * Checks the HTML page by searching its markup as plain text, with no HTML parser. page_of takes
 * bulletin bytes through parsing and screen building to a finished page. The tests then look for
 * exact pieces of markup, count them, or compare the rows' text that row_texts pulls out. The
 * tests share no state. Since attribute order, class names and spacing are matched literally, a
 * change to any of them can fail a test even where a browser would show the same page.
 */
#include "view/html_output.h"

#include <gtest/gtest.h>

#include "view/example_bulletin.h"

namespace marvol::view {
namespace {

// The page gets no time of writing, so its heading line holds the count of screens alone and does
// not depend on a clock or a time zone.
std::string page_of(const std::string& bytes, const std::string& title = "TOWNS.BBS") {
  const Glyphs glyphs;
  return html_page(build_screens(parse_display_codes(bytes)), glyphs, {title, std::nullopt});
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search goes on one character after the last hit, so overlapping hits count too: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The text of the page's rows, tags removed and the few entities put back: all of it as the
// screen shows it, or (readable) only what a screen reader reads, with runs of spaces as one.
std::vector<std::string> row_texts(const std::string& page, bool readable = false) {
  std::vector<std::string> rows;
  // A row is known by a div that opens directly with a span, and it ends at the next closing div.
  // A row written in another shape would be passed over, not reported.
  for (std::size_t at = page.find("<div><span"); at != std::string::npos;
       at = page.find("<div><span", at + 1)) {
    const std::size_t end = page.find("</div>", at);
    std::string text;
    bool in_tag = false;
    bool hidden = false;
    bool in_sr = false;
    for (std::size_t i = at; i < end; ++i) {
      if (page[i] == '<') {
        in_tag = true;
        const std::size_t close = page.find('>', i);
        const std::string tag = page.substr(i, close - i);
        // Both flags change only at an opening span and hold until the next one, as closing tags
        // do not reset them. This works while the spans of a row stand side by side; nested spans
        // would be misjudged.
        if (tag.starts_with("<span")) {
          hidden = tag.find("aria-hidden=\"true\"") != std::string::npos;
          in_sr = tag.find("class=\"sr\"") != std::string::npos;
        }
      }
      const bool shown = readable ? !hidden : !in_sr;
      // In readable mode a space after a space is dropped here, across span borders too, so the
      // text never holds two in a row.
      if (!in_tag && shown && !(readable && page[i] == ' ' && text.ends_with(' '))) {
        text += page[i];
      }
      if (page[i] == '>') in_tag = false;
    }
    // The ampersand comes last: a literal "&lt;" in the bulletin is "&amp;lt;" in the page and has
    // to come back as "&lt;", not as "<".
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
      for (std::size_t e = text.find(entity); e != std::string::npos; e = text.find(entity)) {
        text.replace(e, std::string(entity).size(), c);
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Runs of spaces are already down to one, so taking off a single character clears the front.
    if (readable && text.starts_with(' ')) text.erase(0, 1);
    rows.push_back(text);
  }
  return rows;
}

TEST(HtmlOutput, TheExampleBulletinIsOneBlockOfItsDrawnRows) {
  const std::string page = page_of(testing::example_bulletin());
  EXPECT_EQ(count(page, "class=\"screen\""), 1u);
  EXPECT_EQ(row_texts(page), testing::example_screen());
  EXPECT_NE(page.find("<title>TOWNS.BBS</title>"), std::string::npos);
  // The span starts at column 30 and covers 17 cells: the 15 letters of the name and a blank on
  // each side.
  EXPECT_NE(page.find("<span class=\"f1 b7\" style=\"--c:30;--n:17\"> Marvollenroster </span>"),
            std::string::npos);
  EXPECT_NE(page.find(".f11 { --f: #55FFFF; color: var(--f); }"), std::string::npos);
  EXPECT_NE(page.find(".b1 { --b: #0000AA; background: var(--b); }"), std::string::npos);
  EXPECT_NE(page.find("name=\"viewport\""), std::string::npos);
}

TEST(HtmlOutput, AScreenReaderReadsTheWordsAndFiguresWithoutTheFrames) {
  const std::string page = page_of(testing::example_bulletin());
  // An image role would make a screen reader take the block as one picture and pass over the text
  // in it.
  EXPECT_EQ(page.find("role=\"img\""), std::string::npos);
  const std::vector<std::string> expected = {
      "",
      "Marvollenroster",
      "# Town Users Calls Msgs ULs DLs",
      "1 Tulsa, OK 12 340 1021 15 200",
      "2 Mobile, AL 3 41 7 0 12",
      "",
      "Marvol v2.0 * Pelwinthorpes * (303)555-0100",
  };
  EXPECT_EQ(row_texts(page, true), expected);
  EXPECT_NE(page.find("<h2 class=\"sr\">Screen 1 of 1</h2>"), std::string::npos);
  // A frame between two words is heard as a space; the screen shows no more than the frame.
  const std::string joined = page_of(
      "Users\xB3"
      "Calls \xC4\xC4"
      "x");
  // The readable text has one space for the bar and one for the blank and the two lines after
  // "Calls", since row_texts joins runs of spaces.
  EXPECT_EQ(row_texts(joined, true), std::vector<std::string>{"Users Calls x"});
  EXPECT_EQ(row_texts(joined), std::vector<std::string>{"Users│Calls ──x"});
}

TEST(HtmlOutput, BlockCharactersArePaintedAsTheirCellsBackgrounds) {
  // In "@X1E" the 1 is the background and E the foreground, 14, hence "f14 b1". In "@X9E" the 9 is
  // 8 + 1: the 8 gives the blinking class k and the background stays 1. Equal full blocks share a
  // span, different block characters get one each, and the shade B0 stays in a plain span with the
  // line beside it. The last literal is cut before its "a" because a hex escape would take that
  // letter as another digit.
  const struct {
    const char* bytes;
    const char* span;
  } cases[] = {
      {"@X1E\xDB\xDB", "<span class=\"f14 b1 w\" style=\"--c:0;--n:2\" aria-hidden=\"true\">██"},
      {"@X1E\xDF", "<span class=\"f14 b1 u\" style=\"--c:0;--n:1\" aria-hidden=\"true\">▀"},
      {"@X1E\xDC", "<span class=\"f14 b1 d\" style=\"--c:0;--n:1\" aria-hidden=\"true\">▄"},
      {"@X1E\xDD", "<span class=\"f14 b1 l\" style=\"--c:0;--n:1\" aria-hidden=\"true\">▌"},
      {"@X1E\xDE", "<span class=\"f14 b1 r\" style=\"--c:0;--n:1\" aria-hidden=\"true\">▐"},
      {"@X9E\xDB", "<span class=\"f14 b1 w k\" style=\"--c:0;--n:1\" aria-hidden=\"true\">█"},
      {"@X1E\xB0\xC4", "<span class=\"f14 b1\" style=\"--c:0;--n:2\" aria-hidden=\"true\">░─"},
      {"@X1E\xDB\xDF"
       "a",
       "<span class=\"f14 b1 w\" style=\"--c:0;--n:1\" aria-hidden=\"true\">█</span>"
       "<span class=\"f14 b1 u\" style=\"--c:1;--n:1\" aria-hidden=\"true\">▀</span>"
       "<span class=\"f14 b1\" style=\"--c:2;--n:1\">a</span>"},
  };
  for (const auto& c : cases) {
    // With the div in front, the span has to be the first of its row. Most of the expected strings
    // stop before the closing tag.
    EXPECT_NE(page_of(c.bytes).find(std::string("<div>") + c.span), std::string::npos) << c.span;
  }
  const std::string page = page_of("");
  // Both colour stops lie at 50%, which gives a hard edge halfway down the cell. The character
  // itself is transparent, so that only the background shows.
  EXPECT_NE(page.find(".screen .u { color: transparent; background: linear-gradient(var(--f) 50%, "
                      "var(--b) 50%); }"),
            std::string::npos);
  // Transparent text cannot blink by its own colour, so a full block blinks by its background
  // turning to the cell's.
  EXPECT_NE(page.find("@keyframes blink-block { 50% { background: var(--b); } }"),
            std::string::npos);
}

TEST(HtmlOutput, TheHeadingNamesTheBulletinWhenItWasWrittenAndItsScreens) {
  const Glyphs glyphs;
  const auto screens = build_screens(parse_display_codes("@CLS@one@CLS@two"));
  const auto written = std::chrono::sys_days(std::chrono::year{2026} / 12 / 24) +
                       std::chrono::hours(14) + std::chrono::minutes(51) + std::chrono::seconds(7);
  const std::string page = html_page(screens, glyphs, {"TOWNS.BBS", written});
  EXPECT_NE(page.find("<h1>TOWNS.BBS</h1>"), std::string::npos);
  // Only the exact UTC time in the attribute is checked, as the visible time is local and differs
  // between machines.
  EXPECT_NE(page.find("Written <time datetime=\"2026-12-24T14:51:07Z\">"), std::string::npos);
  EXPECT_NE(page.find("</time>, 2 screens</p>"), std::string::npos);
  EXPECT_NE(page_of("x").find("<p>1 screen</p>"), std::string::npos);
}

TEST(HtmlOutput, ThePageFetchesNothing) {
  const std::string page = page_of(testing::example_bulletin());
  // The whole page is searched, the bulletin's own words included, so the example must hold none
  // of these strings itself.
  for (const char* fetch : {"http", "src=", "url(", "@import", "<link", "<script"}) {
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  }
}

TEST(HtmlOutput, EachScreenIsABlockAndBlinkingTextBlinks) {
  const std::string page = page_of("@CLS@one\r\n@MORE@@CLS@@X8Eblink");
  // Two @CLS@ codes give two blocks: the one at the very start leaves no empty screen before it,
  // and @MORE@ starts none.
  EXPECT_EQ(count(page, "class=\"screen\""), 2u);
  EXPECT_NE(page.find("<span class=\"f14 b0 k\" style=\"--c:0;--n:5\">blink</span>"),
            std::string::npos);
  EXPECT_NE(page.find("@keyframes blink"), std::string::npos);
}

TEST(HtmlOutput, MarkupInTheBulletinOrTitleIsEscaped) {
  const std::string page = page_of("<b>&\"", "a<b>.BBS");
  // This covers every place the title and the text are put, and it needs the page to use no plain
  // b tag of its own.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;"), std::string::npos);
  EXPECT_NE(page.find("<title>a&lt;b&gt;.BBS</title>"), std::string::npos);
}

}  // namespace
}  // namespace marvol::view
