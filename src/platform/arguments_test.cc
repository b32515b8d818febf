#include "platform/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvol::platform {
namespace {

// Each argument read as name, "=value" and taken value, "|"-joined, for a compact table.
std::string read_all(const std::vector<std::string_view>& arguments, bool take) {
  ArgumentReader reader(arguments);
  std::string seen;
  while (reader.next()) {
    seen += std::string(reader.name());
    if (reader.inline_value()) seen += "=" + std::string(*reader.inline_value());
    if (take) {
      const auto value = reader.take_value();
      seen += value ? " [" + std::string(*value) + "]" : " []";
    }
    seen += "|";
  }
  return seen;
}

TEST(ArgumentReader, SplitsAtTheFirstEqualsOfALongOptionOnly) {
  const struct {
    std::vector<std::string_view> arguments;
    bool take;
    std::string seen;
  } cases[] = {
      {{}, false, ""},
      {{"--top=5", "--a=b=c", "--e=", "-q=1", "file=x", "--"},
       false,
       "--top=5|--a=b=c|--e=|-q=1|file=x|--|"},
      // A value after "=" stands; else the next argument is taken, and then not read again.
      {{"--top=5", "--map", "M", "--export"}, true, "--top=5 [5]|--map [M]|--export []|"},
      {{"--map", "--top=5"}, true, "--map [--top=5]|"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.arguments, c.take), c.seen);
}

}  // namespace
}  // namespace marvol::platform
