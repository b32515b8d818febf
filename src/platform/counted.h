#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace marvol::platform {

// A count and what it counts, the thing plural unless the count is 1: "1 user", "2 users".
template <std::integral Count>
std::string counted(Count count, std::string_view thing) {
  std::string text = std::to_string(count);
  text += ' ';
  text += thing;
  if (count != 1) text += 's';
  return text;
}

}  // namespace marvol::platform
