#pragma once

// The town and the US state or Canadian province of a free location text, as callers type it
// into a host that keeps one text ("Austin, TX", "Montreal PQ", "Seattle, Wash.").
//
// The text is code page 437. Only the end of the text can name the region:
// 1. Matching folds case and the accented letters ("Qu\x82" + "bec" is Quebec); "." counts as a
//    blank, "/", ";" and "|" as a comma, control bytes as blanks. The town keeps the bytes as
//    typed.
// 2. A trailing "USA", "U.S.", "United States", "Canada", ... is set aside, and so are signs and
//    emoji at the end (words of no letter or digit of the plain alphabet: "?" in code page 437,
//    or UTF-8 bytes) and a US ZIP or Canadian postal code ("78701", "78701-1234", "B3H 1A1",
//    "B3H1A1", "B3H"), before or after the country.
// 3. The last comma part, or else its last one to four words, longest first ("New Mexico"
//    before "Mexico"), is matched against the postal codes, the full names, the old codes (PQ,
//    NF, NFLD, YK) and the usual short forms (Calif, Mass, Wash., Ont, Que, N.Dak, ...). Single
//    letters in a row are read as one code ("D.C.", "N.Y.", "P.E.I.").
// 4. A code that is also an English word (IN, OR, ME, OK, HI, ON, AS, ...) counts only after a
//    comma or typed in capitals; a short form that is a word (Wash, Mass, Miss, Ore, Ill, Man)
//    only after a comma or with a capital first letter. "Portland or" names no region.
// 5. A town name alone never gives a region: "Springfield", "Kansas City", "Brooklyn". Nor does
//    a region's name with no town before it ("Texas", "New York", "TX", "Ontario, Canada"):
//    many towns are named so (New York; Ontario, California; Florida, New York; a dozen
//    Washingtons), and the text stays whole as the town. A region's name after nothing but
//    Fort, Ft, Port, Mount or Mt is a town's name too ("Port Washington", "Fort Saskatchewan").
// 6. A known country outside North America, a nation of the United Kingdom or an Australian
//    state ("UK", "England", "Germany", "NSW", "Queensland") means a caller from outside North
//    America, with no region. "WA" and "NT" are always Washington and the Northwest
//    Territories: "Perth, WA" is Washington unless a country follows ("Perth, WA, Australia").
//    Georgia is the state. Mexico, Central America and the Caribbean are North America: no
//    region, not outside.
// A text that gives no region stays whole as the town, trimmed of surrounding blanks only.
//
// When a text fills the host's field, its last word may have been cut short: it then counts as
// a region's, a country's or a foreign name only if it begins the names of exactly one of them
// ("Kitchener-Waterloo, British Co" is BC; "..., Qu" could be Quebec or Queensland, so nothing).
// Two exceptions: a home country's whole name is set aside though it begins a longer name
// ("Saint Helen, MI, United States", not a cut "United States Virgin Islands"); and a cut word
// that begins only the home countries' and regions' names is the home country where the words
// before it name a region ("Saint Helen, MI, United S"). A cut postal code is set aside too.

#include <cstddef>
#include <span>
#include <string_view>

namespace marvol::survey {

struct LocationReading {
  // A view into the text read: the part before the one that named the region, trimmed of
  // blanks and trailing commas; or the whole text trimmed of blanks when no region was named.
  std::string_view town;
  // The two-letter postal code of a US state, DC, a US territory or a Canadian province or
  // territory ("TX", "DC", "PR", "QC", "NL", "YT"), or empty.
  std::string_view region;
  // The text names a place outside North America; region is then empty.
  bool outside_north_america = false;
  // The country of that place in English ("United Kingdom" for "London, England"), or empty:
  // for a continent ("Europe"), or a cut word that begins places of several countries.
  std::string_view country;

  friend bool operator==(const LocationReading&, const LocationReading&) = default;
};

// Reads text by the rule above. field_width is the length of the host's field the text comes
// from (0: unknown): a text at least that long may end in a cut word. Allocates nothing.
LocationReading read_location(std::string_view text, std::size_t field_width = 0);

// Every postal code read_location can give, in a fixed order: the 50 states and DC, the US
// territories, then Canada's provinces and territories.
inline constexpr std::size_t kPostalCodeCount = 69;
std::span<const std::string_view, kPostalCodeCount> postal_codes();

}  // namespace marvol::survey
