/*
 * Reads place names at the end of a location text: the last words are cut out, a run of them is
 * folded into one key, and the key is looked up in a fixed table. tail_words supplies the words, a
 * NameKey built from some of them is the spelling find_place_name expects, and the entry found
 * tells a US or Canadian region from a home country, a place abroad or a name that counts as
 * neither. A region's code leads on through postal_code_index to its position in postal_codes().
 * The tables and both indexes are compile-time constants, so lookups need no set-up call and
 * change no shared state.
 */
#include "places/place_names.h"

#include <cstdint>

#include "places/location_text.h"

namespace marvol::survey {
namespace {

// The position of a code here is the number postal_code_index returns for it: "AL" is 0, "DC" is
// 8, "YT" is 68. Inserting or reordering codes shifts those numbers for whatever is stored by
// them.
constexpr std::string_view kPostalCodes[] = {
    // The 50 states and DC.
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN", "IA",
    "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM",
    "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA",
    "WV", "WI", "WY",
    // The US territories.
    "AS", "GU", "MP", "PR", "VI",
    // Canada's provinces and territories.
    "AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "QC", "SK", "YT"};

// Short names for the table below. kCode marks two-letter codes that are also words, such as "in",
// "or" and "me", and the three-letter "can"; kWord marks longer short forms such as "miss", "ill"
// and "mass". Looking up a key returns its entry whatever the guard, so the caller has to check
// the guard before trusting the match.
constexpr WordGuard kCode = WordGuard::kCode;
constexpr WordGuard kWord = WordGuard::kWord;

// Several keys may share one code, so old and short forms lead to the current one: "nf", "nfld"
// and "labrador" all give "NL". The code must be spelled as in kPostalCodes, in capitals, while
// the key is in folded lower case.
constexpr PlaceName region(std::string_view key, std::string_view code,
                           WordGuard guard = WordGuard::kNone) {
  return {key, PlaceKind::kRegion, code, guard, false, {}};
}
// Carries no code and no country name: the kind alone says that the words name a home country and
// leave the region open.
constexpr PlaceName home(std::string_view key, WordGuard guard = WordGuard::kNone) {
  return {key, PlaceKind::kHomeCountry, {}, guard, false, {}};
}
// A place abroad and the country it lies in, in English; a continent names none.
constexpr PlaceName abroad(std::string_view key, std::string_view country = {},
                           bool never_alone = false) {
  // The code stays empty, as NameIndex demands for all kinds but a region. Only "victoria" sets
  // never_alone; it is a state of Australia but also a city in British Columbia.
  return {key, PlaceKind::kAbroad, {}, WordGuard::kNone, never_alone, country};
}
// An entry that exists to be found in place of the shorter name it ends in: "new england" would
// otherwise read as "england", and "terra alta" as "alta", which is Alberta. This works only if
// the longer run of words is looked up before the shorter one.
constexpr PlaceName neither(std::string_view key) {
  return {key, PlaceKind::kNeither, {}, WordGuard::kNone, false, {}};
}

// Keys are folded as NameKey folds a text: "W.Va." is "w va", "P.E.I." is "pei".
// clang-format off
constexpr PlaceName kNames[] = {
    // The states and DC: code, full name, the short forms in common use.
    region("al", "AL", kCode), region("alabama", "AL"), region("ala", "AL"),
    region("ak", "AK"), region("alaska", "AK"),
    region("az", "AZ"), region("arizona", "AZ"), region("ariz", "AZ"),
    region("ar", "AR"), region("arkansas", "AR"), region("ark", "AR", kWord),
    region("ca", "CA"), region("california", "CA"), region("calif", "CA"),
    region("cal", "CA", kWord),
    region("co", "CO", kCode), region("colorado", "CO"), region("colo", "CO"),
    region("ct", "CT"), region("connecticut", "CT"), region("conn", "CT"),
    region("de", "DE", kCode), region("delaware", "DE"), region("del", "DE", kWord),
    region("dc", "DC"), region("district of columbia", "DC"),
    region("fl", "FL"), region("florida", "FL"), region("fla", "FL"),
    region("ga", "GA", kCode), region("georgia", "GA"),
    region("hi", "HI", kCode), region("hawaii", "HI"), region("hawai'i", "HI"),
    region("id", "ID", kCode), region("idaho", "ID"),
    region("il", "IL"), region("illinois", "IL"), region("ill", "IL", kWord),
    region("in", "IN", kCode), region("indiana", "IN"), region("ind", "IN", kWord),
    region("ia", "IA"), region("iowa", "IA"),
    region("ks", "KS"), region("kansas", "KS"), region("kan", "KS"), region("kans", "KS"),
    region("ky", "KY"), region("kentucky", "KY"),
    region("la", "LA", kCode), region("louisiana", "LA"),
    region("me", "ME", kCode), region("maine", "ME"),
    region("md", "MD"), region("maryland", "MD"),
    region("ma", "MA", kCode), region("massachusetts", "MA"), region("mass", "MA", kWord),
    region("mi", "MI"), region("michigan", "MI"), region("mich", "MI"),
    region("mn", "MN"), region("minnesota", "MN"), region("minn", "MN"),
    region("ms", "MS"), region("mississippi", "MS"), region("miss", "MS", kWord),
    region("mo", "MO", kCode), region("missouri", "MO"),
    region("mt", "MT"), region("montana", "MT"), region("mont", "MT"),
    region("ne", "NE", kCode), region("nebraska", "NE"), region("neb", "NE"), region("nebr", "NE"),
    region("nv", "NV"), region("nevada", "NV"), region("nev", "NV"),
    region("nh", "NH"), region("new hampshire", "NH"),
    region("nj", "NJ"), region("new jersey", "NJ"),
    region("nm", "NM"), region("new mexico", "NM"), region("n mex", "NM"), region("new mex", "NM"),
    region("ny", "NY"), region("new york", "NY"),
    region("nc", "NC"), region("north carolina", "NC"), region("n carolina", "NC"),
    region("nd", "ND"), region("north dakota", "ND"), region("n dakota", "ND"),
    region("n dak", "ND"),
    region("oh", "OH", kCode), region("ohio", "OH"),
    region("ok", "OK", kCode), region("oklahoma", "OK"), region("okla", "OK"),
    region("or", "OR", kCode), region("oregon", "OR"), region("ore", "OR", kWord),
    region("oreg", "OR"),
    region("pa", "PA", kCode), region("pennsylvania", "PA"), region("penn", "PA"),
    region("penna", "PA"),
    region("ri", "RI"), region("rhode island", "RI"),
    region("sc", "SC", kCode), region("south carolina", "SC"), region("s carolina", "SC"),
    region("sd", "SD"), region("south dakota", "SD"), region("s dakota", "SD"),
    region("s dak", "SD"),
    region("tn", "TN"), region("tennessee", "TN"), region("tenn", "TN"),
    region("tx", "TX"), region("texas", "TX"), region("tex", "TX"),
    region("ut", "UT"), region("utah", "UT"),
    region("vt", "VT"), region("vermont", "VT"),
    region("va", "VA"), region("virginia", "VA"),
    region("wa", "WA"), region("washington", "WA"), region("washington state", "WA"),
    region("wash", "WA", kWord),
    region("wv", "WV"), region("west virginia", "WV"), region("w virginia", "WV"),
    region("w va", "WV"),
    region("wi", "WI"), region("wisconsin", "WI"), region("wis", "WI"), region("wisc", "WI"),
    region("wy", "WY"), region("wyoming", "WY"), region("wyo", "WY"),
    // The US territories.
    region("as", "AS", kCode), region("american samoa", "AS"),
    region("gu", "GU"), region("guam", "GU"),
    region("mp", "MP"), region("northern mariana islands", "MP"),
    region("northern marianas", "MP"), region("mariana islands", "MP"), region("cnmi", "MP"),
    region("pr", "PR"), region("puerto rico", "PR"),
    region("vi", "VI"), region("virgin islands", "VI"), region("us virgin islands", "VI"),
    region("u s virgin islands", "VI"), region("united states virgin islands", "VI"),
    region("usvi", "VI"),
    // Canada: code, old code, full names, short forms.
    region("ab", "AB"), region("alberta", "AB"), region("alta", "AB"),
    region("bc", "BC"), region("british columbia", "BC"),
    region("mb", "MB"), region("manitoba", "MB"), region("man", "MB", kWord),
    region("nb", "NB"), region("new brunswick", "NB"),
    region("nl", "NL"), region("nf", "NL"), region("nfld", "NL"), region("newfoundland", "NL"),
    region("labrador", "NL"), region("newfoundland and labrador", "NL"),
    region("newfoundland & labrador", "NL"),
    region("ns", "NS"), region("nova scotia", "NS"),
    region("nt", "NT", kCode), region("nwt", "NT"), region("northwest territories", "NT"),
    region("north west territories", "NT"), region("northwest territory", "NT"),
    region("nu", "NU"), region("nunavut", "NU"),
    region("on", "ON", kCode), region("ontario", "ON"), region("ont", "ON"),
    region("pe", "PE"), region("pei", "PE"), region("prince edward island", "PE"),
    region("qc", "QC"), region("pq", "QC"), region("quebec", "QC"), region("que", "QC"),
    region("sk", "SK"), region("saskatchewan", "SK"), region("sask", "SK"),
    region("yt", "YT"), region("yk", "YT"), region("yukon", "YT"), region("yukon territory", "YT"),
    region("yuk", "YT", kWord),
    // The home countries, set aside at the end of a text.
    home("usa"), home("us", kCode), home("united states"), home("united states of america"),
    home("america"), home("canada"), home("can", kCode), home("cdn"),
    // Longer names ending in a shorter one that would read wrong.
    neither("north america"), neither("central america"), neither("latin america"),
    neither("new england"), neither("british virgin islands"), neither("bvi"),
    neither("terra alta"),
    // Abroad: the United Kingdom and its nations, Europe, Australia and its states, elsewhere;
    // English names and the ones callers use at home.
    abroad("uk", "United Kingdom"), abroad("united kingdom", "United Kingdom"),
    abroad("great britain", "United Kingdom"), abroad("britain", "United Kingdom"),
    abroad("gb", "United Kingdom"), abroad("england", "United Kingdom"),
    abroad("scotland", "United Kingdom"), abroad("wales", "United Kingdom"),
    abroad("northern ireland", "United Kingdom"), abroad("ireland", "Ireland"),
    abroad("eire", "Ireland"), abroad("germany", "Germany"), abroad("deutschland", "Germany"),
    abroad("france", "France"), abroad("netherlands", "Netherlands"),
    abroad("the netherlands", "Netherlands"), abroad("holland", "Netherlands"),
    abroad("nederland", "Netherlands"), abroad("belgium", "Belgium"),
    abroad("luxembourg", "Luxembourg"), abroad("switzerland", "Switzerland"),
    abroad("schweiz", "Switzerland"), abroad("suisse", "Switzerland"), abroad("austria", "Austria"),
    abroad("osterreich", "Austria"), abroad("italy", "Italy"), abroad("italia", "Italy"),
    abroad("spain", "Spain"), abroad("espana", "Spain"), abroad("portugal", "Portugal"),
    abroad("denmark", "Denmark"), abroad("danmark", "Denmark"), abroad("norway", "Norway"),
    abroad("norge", "Norway"), abroad("sweden", "Sweden"), abroad("sverige", "Sweden"),
    abroad("finland", "Finland"), abroad("suomi", "Finland"), abroad("iceland", "Iceland"),
    abroad("poland", "Poland"), abroad("polska", "Poland"),
    abroad("czech republic", "Czech Republic"), abroad("czechia", "Czech Republic"),
    abroad("slovakia", "Slovakia"), abroad("hungary", "Hungary"), abroad("romania", "Romania"),
    abroad("bulgaria", "Bulgaria"), abroad("greece", "Greece"), abroad("croatia", "Croatia"),
    abroad("serbia", "Serbia"), abroad("slovenia", "Slovenia"), abroad("estonia", "Estonia"),
    abroad("latvia", "Latvia"), abroad("lithuania", "Lithuania"), abroad("ukraine", "Ukraine"),
    abroad("belarus", "Belarus"), abroad("russia", "Russia"), abroad("turkey", "Turkey"),
    abroad("cyprus", "Cyprus"), abroad("malta", "Malta"), abroad("europe"),
    abroad("australia", "Australia"), abroad("new south wales", "Australia"),
    abroad("nsw", "Australia"), abroad("queensland", "Australia"), abroad("qld", "Australia"),
    abroad("victoria", "Australia", true), abroad("tasmania", "Australia"),
    abroad("south australia", "Australia"), abroad("western australia", "Australia"),
    abroad("northern territory", "Australia"), abroad("new zealand", "New Zealand"),
    abroad("nz", "New Zealand"), abroad("japan", "Japan"), abroad("china", "China"),
    abroad("taiwan", "Taiwan"), abroad("hong kong", "Hong Kong"), abroad("korea", "South Korea"),
    abroad("south korea", "South Korea"), abroad("singapore", "Singapore"),
    abroad("malaysia", "Malaysia"), abroad("indonesia", "Indonesia"),
    abroad("philippines", "Philippines"), abroad("thailand", "Thailand"),
    abroad("vietnam", "Vietnam"), abroad("india", "India"), abroad("pakistan", "Pakistan"),
    abroad("israel", "Israel"), abroad("egypt", "Egypt"), abroad("south africa", "South Africa"),
    abroad("nigeria", "Nigeria"), abroad("kenya", "Kenya"), abroad("brazil", "Brazil"),
    abroad("brasil", "Brazil"), abroad("argentina", "Argentina"), abroad("chile", "Chile"),
    abroad("colombia", "Colombia"), abroad("peru", "Peru"), abroad("venezuela", "Venezuela"),
    abroad("uruguay", "Uruguay"), abroad("asia"), abroad("africa"), abroad("south america"),
};
// clang-format on

constexpr std::string_view kTownStarts[] = {"fort", "ft", "port", "mount", "mt"};

// The 32-bit FNV-1a hash. Unsigned arithmetic wraps on overflow, which the hash relies on, and the
// cast to unsigned char gives bytes above 127 the same value whether or not char is signed.
constexpr std::uint32_t key_hash(std::string_view key) {
  std::uint32_t hash = 2166136261u;
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// An open-addressing index of the keys, made at compile time: a key twice, a key too long for
// NameKey or a code not in the list of postal codes fails the build.
class NameIndex {
 public:
  static constexpr std::size_t kSlots = 1024;

  // Being consteval, this runs in the compiler, where reaching a throw is an error; the messages
  // are never thrown at run time.
  consteval NameIndex() {
    // Keeping the table under half full guarantees free slots, and a free slot is what ends the
    // probing loops here and in find. With 1024 slots there is room for 511 names; beyond that
    // kSlots has to grow.
    static_assert(std::size(kNames) < kSlots / 2);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      const PlaceName& name = kNames[i];
      if (name.key.empty() || name.key.size() > NameKey::kLongest) throw "bad key length";
      // The two sides are equal in exactly the two bad cases: a region without a code (true and
      // true) and another kind with one (false and false).
      if ((name.kind == PlaceKind::kRegion) == name.code.empty()) throw "code of a region only";
      if (name.kind == PlaceKind::kRegion) {
        bool known = false;
        // Thanks to this check postal_code_index never returns -1 for the code of a region entry.
        for (const std::string_view code : kPostalCodes) known = known || code == name.code;
        if (!known) throw "unknown postal code";
      }
      std::size_t slot = key_hash(name.key) % kSlots;
      while (slots_[slot] != 0) {
        // Equal keys hash to the same first slot and follow the same path, so a second copy must
        // meet the first before it reaches a free slot. Different keys that collide simply move on
        // to the next slot.
        if (kNames[slots_[slot] - 1].key == name.key) throw "key twice";
        slot = (slot + 1) % kSlots;
      }
      // Positions are stored plus one because 0 means a free slot; the first name, "al", is stored
      // as 1.
      slots_[slot] = static_cast<std::uint16_t>(i + 1);
    }
  }

  // Follows the same path as the constructor: start at the hash, step by one, wrap from slot 1023
  // to 0. Names are never removed, so the first free slot proves that the key is absent. The
  // stored key is compared in full because different keys can share a slot.
  const PlaceName* find(std::string_view key) const {
    for (std::size_t slot = key_hash(key) % kSlots; slots_[slot] != 0; slot = (slot + 1) % kSlots) {
      if (kNames[slots_[slot] - 1].key == key) return &kNames[slots_[slot] - 1];
    }
    return nullptr;
  }

 private:
  std::array<std::uint16_t, kSlots> slots_{};
};

constexpr NameIndex kIndex;

// Maps a pair of capital letters to a position in kPostalCodes, with one cell for each of the 676
// pairs. Cells start at -1 because 0 is a real position, that of "AL". An int8_t holds positions
// up to 127, enough for the 69 codes.
constexpr std::array<std::int8_t, 26 * 26> make_code_indexes() {
  std::array<std::int8_t, 26 * 26> indexes{};
  for (auto& index : indexes) index = -1;
  for (std::size_t i = 0; i < std::size(kPostalCodes); ++i) {
    // The first letter picks a row of 26 and the second a cell in it: "DC" is 3 * 26 + 2 = 80, and
    // cell 80 holds 8. postal_code_index must use the same formula.
    indexes[static_cast<std::size_t>((kPostalCodes[i][0] - 'A') * 26 + kPostalCodes[i][1] - 'A')] =
        static_cast<std::int8_t>(i);
  }
  return indexes;
}
constexpr auto kCodeIndexes = make_code_indexes();

}  // namespace

// The entries come in table order and live as long as the program, as do the pointers
// find_place_name returns.
std::span<const PlaceName> place_names() { return kNames; }

// The key must already be folded: "tx" is found, "TX" is not. An unknown or empty key gives null.
const PlaceName* find_place_name(std::string_view key) { return kIndex.find(key); }

// Compares whole folded keys, so pass the key of a single word: "ft" matches, "ft worth" does not.
bool begins_town_names(std::string_view key) {
  for (const std::string_view start : kTownStarts) {
    if (key == start) return true;
  }
  return false;
}

// The count is part of the return type below, so adding a code means changing kPostalCodeCount as
// well.
static_assert(std::size(kPostalCodes) == kPostalCodeCount);
std::span<const std::string_view, kPostalCodeCount> postal_codes() { return kPostalCodes; }

int postal_code_index(std::string_view code) {
  // Both letters must be checked before the lookup, since other characters could give a cell
  // outside the array. Lower case is not folded here: "tx" gives -1.
  if (code.size() != 2 || code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z') {
    return -1;
  }
  return kCodeIndexes[static_cast<std::size_t>((code[0] - 'A') * 26 + (code[1] - 'A'))];
}

// Returns up to kMost words from the end of the text, in reading order and pushed against the end
// of slots. "Austin, TX" puts "TX" in the last slot with after_comma set and "Austin" in the one
// before it without. The words are built from pointers into the text, so it must outlive them.
TailWords tail_words(std::string_view text) {
  // Read from the end: each word, then the separators before it, which say whether a comma
  // stands between it and the word before.
  TailWords tail;
  // Separators after the last word are dropped first, so a trailing comma marks no word.
  std::size_t at = text.size();
  while (at > 0 && is_separator_byte(text[at - 1])) --at;
  while (at > 0 && tail.count < TailWords::kMost) {
    const std::size_t end = at;
    while (at > 0 && !is_separator_byte(text[at - 1])) --at;
    // Filling from the back keeps the reading order without knowing the number of words
    // beforehand; the words taken are the last count slots.
    TextWord& word = tail.slots[TailWords::kMost - 1 - tail.count++];
    word = {text.data() + at, end - at, false};
    while (at > 0 && is_separator_byte(text[at - 1])) {
      // One comma anywhere in the run of separators is enough, so ", " and " ," both count. A
      // comma before the very first word marks that word too.
      word.after_comma = word.after_comma || is_comma_byte(text[at - 1]);
      --at;
    }
  }
  // True when the whole text was used up, also for an empty text; false when the limit stopped the
  // loop with earlier words still unread.
  tail.complete = at == 0;
  return tail;
}

// Joins the words with single spaces, unless there are at least two and each is one byte long,
// when they are run together: "P", "E", "I" becomes "pei". One longer word brings the spaces back,
// which is why the table has "u s virgin islands" beside "us virgin islands".
NameKey::NameKey(std::span<const TextWord> words) {
  bool single_letters = words.size() > 1;
  // Counts the spaces between the words first; for no words the subtraction would wrap round,
  // hence the test.
  std::size_t length = words.empty() ? 0 : words.size() - 1;
  for (const TextWord& word : words) {
    single_letters = single_letters && word.size == 1;
    length += word.size;
  }
  // Has to come before the length check, as initials need no spaces: "P", "E", "I" counts 3 bytes,
  // not 5.
  if (single_letters) length = words.size();
  // No key in the table is longer than kLongest, so such a text could not match anyway; returning
  // here means none of it is written to bytes_.
  if (length > kLongest) return;
  for (const TextWord& word : words) {
    if (size_ > 0 && !single_letters) bytes_[size_++] = ' ';
    // Folding turns one byte into one byte, so the length worked out above is exactly what gets
    // written.
    for (const char c : word.text()) bytes_[size_++] = fold_byte(c);
  }
}

}  // namespace marvol::survey
