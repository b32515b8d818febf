#pragma once

#include <string>
#include <string_view>

namespace marvol::survey {

// A UTF-8 text in code page 437, a character with no form there as "?", and so is each byte of
// a broken sequence (a stray continuation byte, a sequence cut short, an overlong form).
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace marvol::survey
