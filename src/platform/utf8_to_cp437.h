#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marvol::platform {

// A UTF-8 text in code page 437 (platform/cp437.h), a character with no form there as "?", and
// so is each byte of a broken sequence (a stray continuation byte, a sequence cut short, an
// overlong form) and a NUL. Control characters keep their bytes, as a code page 437 host keeps
// what its callers typed; the list line shows them as "?".
std::string utf8_to_cp437(std::string_view utf8);

// The bytes of utf8 that utf8_to_cp437() turns into the count bytes of its text from first:
// where a part of the converted text was found, the same part as the board wrote it.
std::string_view utf8_of_cp437_part(std::string_view utf8, std::size_t first, std::size_t count);

// The longest start of utf8 of at most size bytes that ends between two characters (a byte of
// a broken sequence counting as one), so that no character is cut in two.
std::string_view utf8_within(std::string_view utf8, std::size_t size);

// text in code page 437: converted where it is UTF-8 throughout, kept as it is (bytes already of
// code page 437) otherwise. For a text that may come either way: a name the sysop typed, a
// host's configuration.
std::string cp437_of_utf8_or_cp437(std::string_view text);

}  // namespace marvol::platform
