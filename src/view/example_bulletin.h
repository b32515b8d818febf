#pragma once

#include <string>
#include <vector>

namespace marvol::view::testing {

// The bytes of a one-page bulletin of two rows (Tulsa, OK and Mobile, AL) with the credit
// telephone number (303)555-0100, built piece by piece as the bulletin writer lays a page out.
std::string example_bulletin();

// The screen that bulletin shows, in UTF-8: a blank first line, then the six drawn lines.
std::vector<std::string> example_screen();

}  // namespace marvol::view::testing
