#pragma once

namespace marvol::survey {

inline constexpr const char* kTallyFileName = "CITY.DAT";

}  // namespace marvol::survey
