/*
 * Holds the 1996 area-code table as constant data and finds the region a telephone area code
 * belongs to. The arrays of codes feed the rows, and the rows feed a RegionTable whose
 * constructor, run by the compiler, checks them and fills an index by code, so that find needs one
 * index read per lookup. The other functions pick between this table and the current one, by enum
 * value or by name. Nothing here changes at run time, so the calls need no order.
 */
#include "places/region_table.h"

namespace marvol::survey {
namespace {

// The order of codes within an array has no effect on a lookup, but a code may stand in one row
// alone: adding 205 to a second row's array stops the build. The rows keep spans of these arrays
// rather than copies, so the arrays must last as long as the table.
constexpr std::int16_t kAL[] = {205, 334};
constexpr std::int16_t kAK[] = {907};
constexpr std::int16_t kAZ[] = {602, 520};
constexpr std::int16_t kAR[] = {501};
constexpr std::int16_t kCA[] = {714, 805, 310, 909, 209, 213, 510, 916, 619, 415, 408, 707, 562};
constexpr std::int16_t kCO[] = {303, 719};
constexpr std::int16_t kCT[] = {203, 860};
constexpr std::int16_t kDE[] = {302};
constexpr std::int16_t kFL[] = {904, 305, 813, 407, 941};
constexpr std::int16_t kGA[] = {706, 404, 912, 770};
constexpr std::int16_t kHI[] = {808};
constexpr std::int16_t kID[] = {208};
constexpr std::int16_t kIL[] = {618, 708, 309, 217, 312, 815, 630, 847};
constexpr std::int16_t kIN[] = {812, 219, 317};
constexpr std::int16_t kIA[] = {319, 712, 515};
constexpr std::int16_t kKS[] = {913, 316};
constexpr std::int16_t kKY[] = {606, 502};
constexpr std::int16_t kLA[] = {504, 318};
constexpr std::int16_t kME[] = {207};
constexpr std::int16_t kMD[] = {410, 301};
constexpr std::int16_t kMA[] = {617, 413, 508};
constexpr std::int16_t kMI[] = {313, 616, 906, 517, 810};
constexpr std::int16_t kMN[] = {218, 612, 507};
constexpr std::int16_t kMS[] = {601};
constexpr std::int16_t kMO[] = {314, 417, 816};
constexpr std::int16_t kMT[] = {406};
constexpr std::int16_t kNE[] = {308, 402};
constexpr std::int16_t kNV[] = {702};
constexpr std::int16_t kNH[] = {603};
constexpr std::int16_t kNJ[] = {609, 201, 908};
constexpr std::int16_t kNM[] = {505};
constexpr std::int16_t kNY[] = {518, 607, 716, 516, 914, 718, 212, 315};
constexpr std::int16_t kNC[] = {704, 919, 910};
constexpr std::int16_t kND[] = {701};
constexpr std::int16_t kOH[] = {216, 614, 513, 419};
constexpr std::int16_t kOK[] = {918, 405};
constexpr std::int16_t kOR[] = {503, 541};
constexpr std::int16_t kPA[] = {814, 215, 412, 717, 610};
constexpr std::int16_t kRI[] = {401};
constexpr std::int16_t kSC[] = {803, 864};
constexpr std::int16_t kSD[] = {605};
constexpr std::int16_t kTN[] = {615, 901, 423};
constexpr std::int16_t kTX[] = {915, 806, 512, 210, 214, 903, 817, 409, 713, 972};
constexpr std::int16_t kUT[] = {801};
constexpr std::int16_t kVT[] = {802};
constexpr std::int16_t kVA[] = {703, 804, 540};
constexpr std::int16_t kWA[] = {206, 509, 360};
constexpr std::int16_t kWV[] = {304};
constexpr std::int16_t kWI[] = {414, 715, 608};
constexpr std::int16_t kWY[] = {307};
constexpr std::int16_t kAlberta[] = {403};
constexpr std::int16_t kBritishColumbia[] = {604};
constexpr std::int16_t kManitoba[] = {204};
constexpr std::int16_t kOntario[] = {416, 519, 613, 705, 807, 905};
constexpr std::int16_t kQuebec[] = {514, 418, 819};
constexpr std::int16_t kSaskatchewan[] = {306};
constexpr std::int16_t kNewfoundland[] = {709};
constexpr std::int16_t kNewBrunswick[] = {506};
// This table gives 902 to "Nova Scotia" alone, where the current table's text for it is "Nova
// Scotia/PEI"; with this table the code "PE" therefore has no region text.
constexpr std::int16_t kNovaScotia[] = {902};

// The index is worked out from a row's place here, so moving rows leaves find's answers alone, but
// region_table_test.cc pins several rows, such as CA and Alberta, to their positions.
// PostalRegions walks the rows in this order too, and the first to name a region keeps it.
// "British Columbia", at 16 characters, is as long as a region text may be.
constexpr RegionRow kRows[] = {
    {"AL", RegionGroup::kUsState, kAL},
    {"AK", RegionGroup::kUsState, kAK},
    {"AZ", RegionGroup::kUsState, kAZ},
    {"AR", RegionGroup::kUsState, kAR},
    {"CA", RegionGroup::kUsState, kCA},
    {"CO", RegionGroup::kUsState, kCO},
    {"CT", RegionGroup::kUsState, kCT},
    {"DE", RegionGroup::kUsState, kDE},
    {"FL", RegionGroup::kUsState, kFL},
    {"GA", RegionGroup::kUsState, kGA},
    {"HI", RegionGroup::kUsState, kHI},
    {"ID", RegionGroup::kUsState, kID},
    {"IL", RegionGroup::kUsState, kIL},
    {"IN", RegionGroup::kUsState, kIN},
    {"IA", RegionGroup::kUsState, kIA},
    {"KS", RegionGroup::kUsState, kKS},
    {"KY", RegionGroup::kUsState, kKY},
    {"LA", RegionGroup::kUsState, kLA},
    {"ME", RegionGroup::kUsState, kME},
    {"MD", RegionGroup::kUsState, kMD},
    {"MA", RegionGroup::kUsState, kMA},
    {"MI", RegionGroup::kUsState, kMI},
    {"MN", RegionGroup::kUsState, kMN},
    {"MS", RegionGroup::kUsState, kMS},
    {"MO", RegionGroup::kUsState, kMO},
    {"MT", RegionGroup::kUsState, kMT},
    {"NE", RegionGroup::kUsState, kNE},
    {"NV", RegionGroup::kUsState, kNV},
    {"NH", RegionGroup::kUsState, kNH},
    {"NJ", RegionGroup::kUsState, kNJ},
    {"NM", RegionGroup::kUsState, kNM},
    {"NY", RegionGroup::kUsState, kNY},
    {"NC", RegionGroup::kUsState, kNC},
    {"ND", RegionGroup::kUsState, kND},
    {"OH", RegionGroup::kUsState, kOH},
    {"OK", RegionGroup::kUsState, kOK},
    {"OR", RegionGroup::kUsState, kOR},
    {"PA", RegionGroup::kUsState, kPA},
    {"RI", RegionGroup::kUsState, kRI},
    {"SC", RegionGroup::kUsState, kSC},
    {"SD", RegionGroup::kUsState, kSD},
    {"TN", RegionGroup::kUsState, kTN},
    {"TX", RegionGroup::kUsState, kTX},
    {"UT", RegionGroup::kUsState, kUT},
    {"VT", RegionGroup::kUsState, kVT},
    {"VA", RegionGroup::kUsState, kVA},
    {"WA", RegionGroup::kUsState, kWA},
    {"WV", RegionGroup::kUsState, kWV},
    {"WI", RegionGroup::kUsState, kWI},
    {"WY", RegionGroup::kUsState, kWY},
    {"Alberta", RegionGroup::kCanada, kAlberta},
    {"British Columbia", RegionGroup::kCanada, kBritishColumbia},
    {"Manitoba", RegionGroup::kCanada, kManitoba},
    {"Ontario", RegionGroup::kCanada, kOntario},
    {"Quebec", RegionGroup::kCanada, kQuebec},
    {"Saskatchewan", RegionGroup::kCanada, kSaskatchewan},
    {"Newfoundland", RegionGroup::kCanada, kNewfoundland},
    {"New Brunswick", RegionGroup::kCanada, kNewBrunswick},
    {"Nova Scotia", RegionGroup::kCanada, kNovaScotia},
};

// The table keeps a span of kRows, not a copy, so kRows must live as long as it does; as a
// constant at namespace scope it does.
constexpr RegionTable kTable1996(kRows);

}  // namespace

const RegionTable& region_table_1996() { return kTable1996; }

// The match is exact and minds case: "Current" or "current " gives nullopt, which the caller has
// to handle.
std::optional<AreaCodeTable> area_code_table_named(std::string_view name) {
  if (name == "1996") return AreaCodeTable::k1996;
  if (name == "current") return AreaCodeTable::kCurrent;
  return std::nullopt;
}

// Gives back the names area_code_table_named takes, so the two must change together.
std::string_view area_code_table_name(AreaCodeTable table) {
  return table == AreaCodeTable::kCurrent ? "current" : "1996";
}

const RegionTable& region_table(AreaCodeTable table) {
  return table == AreaCodeTable::kCurrent ? current_region_table() : region_table_1996();
}

// The number is matched as a float, so 704.00001, which rounds to 704 in single precision, finds
// "NC".
std::optional<std::string_view> RegionTable::find(float area_code) const {
  // The range test comes first, so the conversion below is always defined; the comparison after
  // it lets only exact whole numbers through.
  if (!(area_code >= static_cast<float>(kLowestCode) &&
        area_code <= static_cast<float>(kHighestCode))) {
    // The test is written as "not within the range" so that NaN, for which both comparisons are
    // false, ends here too, as do the infinities, -704 and 9195550100.
    return std::nullopt;
  }
  const int code = static_cast<int>(area_code);
  // 704.5 is cut to 704, which no longer equals it when turned back into a float.
  if (static_cast<float>(code) != area_code) return std::nullopt;
  // 704 reads slot 504, which holds 33, and so gets the text of rows_[32], "NC". Storing one more
  // than the row's index leaves 0 free to mean that no row has the code.
  const std::uint8_t row = row_of_code_[static_cast<std::size_t>(code - kLowestCode)];
  if (row == 0) return std::nullopt;
  return rows_[row - 1].region;
}

}  // namespace marvol::survey
