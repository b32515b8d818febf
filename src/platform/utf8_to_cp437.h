#pragma once

#include <string>
#include <string_view>

namespace marvol::platform {

// A UTF-8 text in code page 437 (platform/cp437.h), a character with no form there as "?", and
// so is each byte of a broken sequence (a stray continuation byte, a sequence cut short, an
// overlong form) and a NUL. Control characters keep their bytes, as a code page 437 host keeps
// what its callers typed; the list line shows them as "?".
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace marvol::platform
