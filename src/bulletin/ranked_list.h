#pragma once

namespace marvol::bulletin {

inline constexpr const char* kFirstListFileName = "CITY1.DAT";
inline constexpr const char* kSecondListFileName = "CITY2.DAT";

// Writes one list line per tally record to "CITY1.DAT", then the same lines ranked, largest
// ordering text first, to "CITY2.DAT".
void build_ranked_list();

}  // namespace marvol::bulletin
