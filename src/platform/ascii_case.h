#pragma once

#include <algorithm>
#include <string_view>

namespace marvol::platform {

// Whether text ends in ending, the letters A to Z taken in either case (no locale: a name's
// bytes from 128 on compare as they are).
inline bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return text.size() >= ending.size() &&
         std::equal(ending.begin(), ending.end(), text.end() - static_cast<long>(ending.size()),
                    [&lower](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace marvol::platform
