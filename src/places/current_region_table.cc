// The current region table: every geographic area code of the North American numbering plan
// assigned and in service by 2026-12-31, with its region text.
//
// Written by tools/make_region_table.py; do not edit. Regenerate with
//   python3 tools/make_region_table.py ../shared/area-codes src/places/current_region_table.cc
// Sources (kept outside the repository, in ../shared/area-codes/):
// - NANPA's area-code report, file date 2025-11-26 (npa_report.csv): the codes, their use, location
//   and in-service dates.
// - libphonenumber, commit f7e3e88 (2026-07-17): its geocoding for country code 1
//   (geocoding-en-1.txt) and numbering metadata (PhoneNumberMetadata.xml), against which each
//   code's state, province or country is checked; they agree on every code both know.
// 454 codes: US states and DC 372, US territories 6, Canada 55, other members in the Caribbean and
// Atlantic 21.
// Put in service after the report's date, by then: 465, 471, 483.
// Known only to NANPA (libphonenumber lacks them): 357, 436, 457, 465, 471, 483, 621, 624, 679,
// 729, 837, 861, 924.
// Known only to libphonenumber (so not in the table): none.
// Exchange lines of libphonenumber's geocoding naming another region than their code's own line
// (the code's line stands): 1201631 (New York, NY).

#include "places/region_table.h"

namespace marvol::survey {
namespace {

// The generator lays out the rows itself, the same on every machine.
// clang-format off
constexpr std::int16_t kAL[] = {205, 251, 256, 334, 483, 659, 938};
constexpr std::int16_t kAK[] = {907};
constexpr std::int16_t kAZ[] = {480, 520, 602, 623, 928};
constexpr std::int16_t kAR[] = {327, 479, 501, 870};
constexpr std::int16_t kCA[] = {
    209, 213, 279, 310, 323, 341, 350, 357, 369, 408, 415, 424, 442, 510, 530, 559, 562, 619, 626,
    628, 650, 657, 661, 669, 707, 714, 738, 747, 760, 805, 818, 820, 831, 837, 840, 858, 909, 916,
    925, 949, 951};
constexpr std::int16_t kCO[] = {303, 719, 720, 748, 970, 983};
constexpr std::int16_t kCT[] = {203, 475, 860, 959};
constexpr std::int16_t kDE[] = {302};
constexpr std::int16_t kDC[] = {202, 771};
constexpr std::int16_t kFL[] = {
    239, 305, 321, 324, 352, 386, 407, 448, 561, 645, 656, 689, 727, 728, 754, 772, 786, 813, 850,
    863, 904, 941, 954};
constexpr std::int16_t kGA[] = {229, 404, 470, 478, 678, 706, 762, 770, 912, 943};
constexpr std::int16_t kHI[] = {808};
constexpr std::int16_t kID[] = {208, 986};
constexpr std::int16_t kIL[] = {
    217, 224, 309, 312, 331, 447, 464, 618, 630, 708, 730, 773, 779, 815, 847, 861, 872};
constexpr std::int16_t kIN[] = {219, 260, 317, 463, 574, 765, 812, 930};
constexpr std::int16_t kIA[] = {319, 515, 563, 641, 712};
constexpr std::int16_t kKS[] = {316, 620, 785, 913};
constexpr std::int16_t kKY[] = {270, 364, 502, 606, 859};
constexpr std::int16_t kLA[] = {225, 318, 337, 457, 504, 985};
constexpr std::int16_t kME[] = {207};
constexpr std::int16_t kMD[] = {227, 240, 301, 410, 443, 667};
constexpr std::int16_t kMA[] = {339, 351, 413, 508, 617, 774, 781, 857, 978};
constexpr std::int16_t kMI[] = {231, 248, 269, 313, 517, 586, 616, 679, 734, 810, 906, 947, 989};
constexpr std::int16_t kMN[] = {218, 320, 507, 612, 651, 763, 924, 952};
constexpr std::int16_t kMS[] = {228, 471, 601, 662, 769};
constexpr std::int16_t kMO[] = {235, 314, 417, 557, 573, 636, 660, 816, 975};
constexpr std::int16_t kMT[] = {406};
constexpr std::int16_t kNE[] = {308, 402, 531};
constexpr std::int16_t kNV[] = {702, 725, 775};
constexpr std::int16_t kNH[] = {603};
constexpr std::int16_t kNJ[] = {201, 551, 609, 640, 732, 848, 856, 862, 908, 973};
constexpr std::int16_t kNM[] = {505, 575};
constexpr std::int16_t kNY[] = {
    212, 315, 329, 332, 347, 363, 465, 516, 518, 585, 607, 624, 631, 646, 680, 716, 718, 838, 845,
    914, 917, 929, 934};
constexpr std::int16_t kNC[] = {252, 336, 472, 704, 743, 828, 910, 919, 980, 984};
constexpr std::int16_t kND[] = {701};
constexpr std::int16_t kOH[] = {
    216, 220, 234, 283, 326, 330, 380, 419, 436, 440, 513, 567, 614, 740, 937};
constexpr std::int16_t kOK[] = {405, 539, 572, 580, 918};
constexpr std::int16_t kOR[] = {458, 503, 541, 971};
constexpr std::int16_t kPA[] = {
    215, 223, 267, 272, 412, 445, 484, 570, 582, 610, 717, 724, 814, 835, 878};
constexpr std::int16_t kRI[] = {401};
constexpr std::int16_t kSC[] = {803, 821, 839, 843, 854, 864};
constexpr std::int16_t kSD[] = {605};
constexpr std::int16_t kTN[] = {423, 615, 629, 729, 731, 865, 901, 931};
constexpr std::int16_t kTX[] = {
    210, 214, 254, 281, 325, 346, 361, 409, 430, 432, 469, 512, 621, 682, 713, 726, 737, 806, 817,
    830, 832, 903, 915, 936, 940, 945, 956, 972, 979};
constexpr std::int16_t kUT[] = {385, 435, 801};
constexpr std::int16_t kVT[] = {802};
constexpr std::int16_t kVA[] = {276, 434, 540, 571, 686, 703, 757, 804, 826, 948};
constexpr std::int16_t kWA[] = {206, 253, 360, 425, 509, 564};
constexpr std::int16_t kWV[] = {304, 681};
constexpr std::int16_t kWI[] = {262, 274, 353, 414, 534, 608, 715, 920};
constexpr std::int16_t kWY[] = {307};
constexpr std::int16_t kAS[] = {684};
constexpr std::int16_t kGU[] = {671};
constexpr std::int16_t kMP[] = {670};
constexpr std::int16_t kPR[] = {787, 939};
constexpr std::int16_t kVI[] = {340};
constexpr std::int16_t kAlberta[] = {368, 403, 587, 780, 825};
constexpr std::int16_t kBritishColumbia[] = {236, 250, 257, 604, 672, 778};
constexpr std::int16_t kManitoba[] = {204, 431, 584};
constexpr std::int16_t kOntario[] = {
    226, 249, 289, 343, 365, 382, 416, 437, 519, 548, 613, 647, 683, 705, 742, 753, 807, 905, 942};
constexpr std::int16_t kQuebec[] = {263, 354, 367, 418, 438, 450, 468, 514, 579, 581, 819, 873};
constexpr std::int16_t kSaskatchewan[] = {306, 474, 639};
constexpr std::int16_t kNewfoundland[] = {709, 879};
constexpr std::int16_t kNewBrunswick[] = {428, 506};
constexpr std::int16_t kNovaScotiaPEI[] = {782, 902};
constexpr std::int16_t kYukonNTNunavut[] = {867};
constexpr std::int16_t kAnguilla[] = {264};
constexpr std::int16_t kAntiguaBarbuda[] = {268};
constexpr std::int16_t kBahamas[] = {242};
constexpr std::int16_t kBarbados[] = {246};
constexpr std::int16_t kBermuda[] = {441};
constexpr std::int16_t kBrVirginIs[] = {284};
constexpr std::int16_t kCaymanIslands[] = {345};
constexpr std::int16_t kDominica[] = {767};
constexpr std::int16_t kDominicanRep[] = {809, 829, 849};
constexpr std::int16_t kGrenada[] = {473};
constexpr std::int16_t kJamaica[] = {658, 876};
constexpr std::int16_t kMontserrat[] = {664};
constexpr std::int16_t kSintMaarten[] = {721};
constexpr std::int16_t kStKittsNevis[] = {869};
constexpr std::int16_t kStLucia[] = {758};
constexpr std::int16_t kStVincent[] = {784};
constexpr std::int16_t kTrinidadTobago[] = {868};
constexpr std::int16_t kTurksCaicos[] = {649};

constexpr RegionRow kRows[] = {
    {"AL", RegionGroup::kUsState, kAL},
    {"AK", RegionGroup::kUsState, kAK},
    {"AZ", RegionGroup::kUsState, kAZ},
    {"AR", RegionGroup::kUsState, kAR},
    {"CA", RegionGroup::kUsState, kCA},
    {"CO", RegionGroup::kUsState, kCO},
    {"CT", RegionGroup::kUsState, kCT},
    {"DE", RegionGroup::kUsState, kDE},
    {"DC", RegionGroup::kUsState, kDC},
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
    {"AS", RegionGroup::kUsTerritory, kAS},
    {"GU", RegionGroup::kUsTerritory, kGU},
    {"MP", RegionGroup::kUsTerritory, kMP},
    {"PR", RegionGroup::kUsTerritory, kPR},
    {"VI", RegionGroup::kUsTerritory, kVI},
    {"Alberta", RegionGroup::kCanada, kAlberta},
    {"British Columbia", RegionGroup::kCanada, kBritishColumbia},
    {"Manitoba", RegionGroup::kCanada, kManitoba},
    {"Ontario", RegionGroup::kCanada, kOntario},
    {"Quebec", RegionGroup::kCanada, kQuebec},
    {"Saskatchewan", RegionGroup::kCanada, kSaskatchewan},
    {"Newfoundland", RegionGroup::kCanada, kNewfoundland},
    {"New Brunswick", RegionGroup::kCanada, kNewBrunswick},
    {"Nova Scotia/PEI", RegionGroup::kCanada, kNovaScotiaPEI},
    {"Yukon/NT/Nunavut", RegionGroup::kCanada, kYukonNTNunavut},
    {"Anguilla", RegionGroup::kCaribbean, kAnguilla},
    {"Antigua/Barbuda", RegionGroup::kCaribbean, kAntiguaBarbuda},
    {"Bahamas", RegionGroup::kCaribbean, kBahamas},
    {"Barbados", RegionGroup::kCaribbean, kBarbados},
    {"Bermuda", RegionGroup::kCaribbean, kBermuda},
    {"Br. Virgin Is.", RegionGroup::kCaribbean, kBrVirginIs},
    {"Cayman Islands", RegionGroup::kCaribbean, kCaymanIslands},
    {"Dominica", RegionGroup::kCaribbean, kDominica},
    {"Dominican Rep.", RegionGroup::kCaribbean, kDominicanRep},
    {"Grenada", RegionGroup::kCaribbean, kGrenada},
    {"Jamaica", RegionGroup::kCaribbean, kJamaica},
    {"Montserrat", RegionGroup::kCaribbean, kMontserrat},
    {"Sint Maarten", RegionGroup::kCaribbean, kSintMaarten},
    {"St. Kitts/Nevis", RegionGroup::kCaribbean, kStKittsNevis},
    {"St. Lucia", RegionGroup::kCaribbean, kStLucia},
    {"St. Vincent", RegionGroup::kCaribbean, kStVincent},
    {"Trinidad/Tobago", RegionGroup::kCaribbean, kTrinidadTobago},
    {"Turks & Caicos", RegionGroup::kCaribbean, kTurksCaicos},
};
// clang-format on

constexpr RegionTable kTable(kRows);

}  // namespace

const RegionTable& current_region_table() { return kTable; }

}  // namespace marvol::survey
