#pragma once

// The state and country fields of a host that asks for them apart from the city (WWIV). They
// hold what the caller typed: a state in any case ("tx", "mb"), an old code ("PQ", "NF", "YU",
// "LB"), a country spelled "USA", "usa", "US", "U.S", "U.S.A.", "CAN" or "CDN".

#include <string_view>

namespace marvol::survey {

// The postal code of the US state, territory or Canadian province a state field names, by the
// location rule's codes and names (places/location_text.h) in any case, and the old codes YU
// (Yukon) and LB (Labrador), which a free text does not take ("Belgrade, YU"); empty for any
// other text.
std::string_view region_of_state_field(std::string_view state);

// Whether a country field says North America: empty, or the United States or Canada in any
// spelling the location rule sets aside at the end of a text.
bool north_american_country_field(std::string_view country);

}  // namespace marvol::survey
