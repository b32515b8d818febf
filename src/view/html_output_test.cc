#include "view/html_output.h"

#include <gtest/gtest.h>

#include "view/example_bulletin.h"

namespace marvol::view {
namespace {

std::string page_of(const std::string& bytes, const std::string& title = "TOWNS.BBS") {
  const Glyphs glyphs;
  return html_page(build_screens(parse_display_codes(bytes)), glyphs, title);
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The text of the page's rows, tags removed and the few entities put back.
std::vector<std::string> row_texts(const std::string& page) {
  std::vector<std::string> rows;
  for (std::size_t at = page.find("<div><span"); at != std::string::npos;
       at = page.find("<div><span", at + 1)) {
    const std::size_t end = page.find("</div>", at);
    std::string text;
    bool in_tag = false;
    for (std::size_t i = at; i < end; ++i) {
      if (page[i] == '<') in_tag = true;
      if (!in_tag) text += page[i];
      if (page[i] == '>') in_tag = false;
    }
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
      for (std::size_t e = text.find(entity); e != std::string::npos; e = text.find(entity)) {
        text.replace(e, std::string(entity).size(), c);
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    rows.push_back(text);
  }
  return rows;
}

TEST(HtmlOutput, TheExampleBulletinIsOneBlockOfItsDrawnRows) {
  const std::string page = page_of(testing::example_bulletin());
  EXPECT_EQ(count(page, "class=\"screen\""), 1u);
  EXPECT_EQ(row_texts(page), testing::example_screen());
  EXPECT_NE(page.find("<title>TOWNS.BBS</title>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f1 b7\"> Marvollenroster </span>"), std::string::npos);
  EXPECT_NE(page.find(".f11 { color: #55FFFF; }"), std::string::npos);
  EXPECT_NE(page.find(".b1 { background: #0000AA; }"), std::string::npos);
  EXPECT_NE(page.find("name=\"viewport\""), std::string::npos);
}

TEST(HtmlOutput, ThePageFetchesNothing) {
  const std::string page = page_of(testing::example_bulletin());
  for (const char* fetch : {"http", "src=", "url(", "@import", "<link", "<script"}) {
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  }
}

TEST(HtmlOutput, EachScreenIsABlockAndBlinkingTextBlinks) {
  const std::string page = page_of("@CLS@one\r\n@MORE@@CLS@@X8Eblink");
  EXPECT_EQ(count(page, "class=\"screen\""), 2u);
  EXPECT_NE(page.find("<span class=\"f14 b0 k\">blink</span>"), std::string::npos);
  EXPECT_NE(page.find("@keyframes blink"), std::string::npos);
}

TEST(HtmlOutput, MarkupInTheBulletinOrTitleIsEscaped) {
  const std::string page = page_of("<b>&\"", "a<b>.BBS");
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;"), std::string::npos);
  EXPECT_NE(page.find("<title>a&lt;b&gt;.BBS</title>"), std::string::npos);
}

}  // namespace
}  // namespace marvol::view
