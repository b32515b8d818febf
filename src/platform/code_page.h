#pragma once

#include <array>
#include <string>

namespace marvol::platform {

// The UTF-8 text of each of the 256 code page 437 bytes as the C library's iconv converts them.
// Throws marvol::Failure when the C library has no code page 437 converter.
std::array<std::string, 256> code_page_437_to_utf8();

}  // namespace marvol::platform
