#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

std::vector<std::string> all_lines(const std::string& bytes) {
  testing::ScratchDirectory dir;
  testing::write_bytes(dir / "lines", bytes);
  LineReader reader(dir / "lines");
  std::vector<std::string> lines;
  while (auto line = reader.next_line()) lines.push_back(*line);
  // Once the end is reached, every further read finds nothing.
  EXPECT_FALSE(reader.next_line().has_value());
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class LineReadingRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReadingRule, GivesTheseLines) {
  EXPECT_EQ(all_lines(GetParam().bytes), GetParam().lines);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Bytes, LineReadingRule,
    ::testing::Values(LineCase{"Empty", "", {}}, LineCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
                      LineCase{"NoFinalLineEnd", "one\r\ntwo", {"one", "two"}},
                      LineCase{"EmptyLines", "\r\n\r\n", {"", ""}},
                      LineCase{"CrAlone", "one\rtwo\r", {"one", "two"}},
                      LineCase{"CrCrLf", "one\r\r\ntwo", {"one", "", "two"}},
                      LineCase{"LfAloneIsText", "a\nb\nc\n", {"a\nb\nc\n"}},
                      LineCase{"CrAfterLfIsText", "a\n\rb\r\n", {"a\n\rb"}},
                      LineCase{"CrAfterRunOfLfsIsText", "a\n\n\n\rb\rc", {"a\n\n\n\rb", "c"}},
                      LineCase{"SecondCrAfterLfEndsLine", "a\n\r\rb", {"a\n\r", "b"}},
                      LineCase{"LeadingLfIsText", "\nx\r\n", {"\nx"}},
                      LineCase{"NulDropped", "XY\0Z\r\n"s, {"XYZ"}},
                      LineCase{"OnlyNulsIsAnEmptyLine", "\0\0"s, {""}},
                      LineCase{"NulBetweenLfAndCr", "a\n\0\rb\r"s, {"a\n\rb"}},
                      LineCase{"EndMarkEndsFile", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
                      LineCase{"EndMarkAtLineStart", "one\r\n\x1a\r\ntwo", {"one"}},
                      LineCase{"EndMarkFirst", "\x1aone\r\n", {}},
                      LineCase{"TabsAndBlanksKept", " a\tb  \r\n", {" a\tb  "}},
                      LineCase{"HighBytesKept", "\xc9\xcd\xbb\r\n", {"\xc9\xcd\xbb"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LineReader, LongLineHasNoLimitAndCrossesBufferBoundaries) {
  const std::string long_text(200'000, 'x');
  EXPECT_EQ(all_lines(long_text + "\r\n" + long_text),
            (std::vector<std::string>{long_text, long_text}));
}

TEST(LineReader, CrLfSplitAcrossBufferBoundaryIsOneLineEnd) {
  const std::string first(64 * 1024 - 1, 'a');
  EXPECT_EQ(all_lines(first + "\r\nb"), (std::vector<std::string>{first, "b"}));
}

// The rule read plainly, one byte at a time, from the bytes of a whole file.
std::vector<std::string> plain_reading(std::string bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::string line;
    while (at < bytes.size()) {
      const char c = bytes[at++];
      if (c == '\0') continue;
      if (c == '\r' && (line.empty() || line.back() != '\n')) {
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        break;
      }
      line.push_back(c);
    }
    lines.push_back(line);
  }
  return lines;
}

// Ordinary bytes are taken several at a time: the four bytes that need a look must be found at
// every place in such a step, next to bytes just below and above them and to high bytes; and a
// line read into the storage of a longer one must not keep any of it.
TEST(LineReader, RandomBytesReadAsThePlainRuleReadsThem) {
  using namespace std::string_literals;
  const std::string alphabet = "ab \t\x01\x1f\x1b\x0c\x0e\x19\x80\xff\xa0\r\n\0\x1a"s;
  std::mt19937 random(9);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> ordinary_run(0, 40);
  testing::ScratchDirectory dir;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    while (bytes.size() < 200) {
      bytes.append(static_cast<std::size_t>(ordinary_run(random)), 'x');
      // Byte 26 ends the file, so it comes rarely.
      const char c = alphabet[pick(random)];
      if (c != '\x1a' || random() % 8 == 0) bytes.push_back(c);
    }
    testing::write_bytes(dir / "lines", bytes);
    LineReader reader(dir / "lines");
    std::vector<std::string> lines;
    std::string line = std::string(500, 'o');
    while (reader.next_line(line)) lines.push_back(line);
    ASSERT_EQ(lines, plain_reading(bytes)) << "round " << round;
  }
}

// A line taken whole where it was read must be the line the rule gives, and anything else must
// be left to the rule: lines of the length asked for, of other lengths, with the bytes that need
// a look inside or at their ends, and lines across the edge of what one read brings.
TEST(LineReader, PlainLinesAreTheLinesTheRuleReads) {
  using namespace std::string_literals;
  constexpr std::size_t kLength = 61;
  const std::string odd_bytes = "\r\n\0\x1a\x01\xff"s;
  std::mt19937 random(5);
  testing::ScratchDirectory dir;
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    // Past one read of the reader, so that lines straddle its edge.
    while (bytes.size() < 150'000) {
      std::string line(kLength, static_cast<char>('A' + random() % 26));
      if (random() % 50 == 0) line.resize(random() % (2 * kLength));
      if (!line.empty() && random() % 40 == 0)
        line[random() % line.size()] = odd_bytes[random() % 6];
      std::string end = "\r\n";
      if (random() % 60 == 0) end = random() % 2 == 0 ? "\r" : "\n\r\n";
      // Byte 26 ends the file, so it comes rarely.
      if (random() % 4 != 0) std::erase(line, '\x1a');
      bytes += line + end;
    }
    testing::write_bytes(dir / "lines", bytes);
    LineReader reader(dir / "lines");
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
      if (const std::optional<std::string_view> plain = reader.next_plain_line(kLength)) {
        ASSERT_EQ(plain->size(), kLength);
        lines.emplace_back(*plain);
      } else if (reader.next_line(line)) {
        lines.push_back(line);
      } else {
        break;
      }
    }
    ASSERT_EQ(lines, plain_reading(bytes)) << "round " << round;
  }
}

TEST(LineReader, MissingFileFailsNamingIt) {
  try {
    LineReader reader("/nonexistent-dir/MARVOL.CFG");
    FAIL() << "opened a missing file";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("/nonexistent-dir/MARVOL.CFG"), std::string::npos);
  }
}

TEST(LineReader, DirectoryIsRefused) {
  EXPECT_THROW(LineReader(std::filesystem::temp_directory_path().string()), Failure);
}

}  // namespace
}  // namespace marvol::platform

namespace marvol::platform {
namespace {

// A reader with a limit of bytes stops there as if the file ended, and says so only when the
// file goes on past it.
TEST(LineReaderLimit, EndsTheFileThereAndTellsWhetherMoreFollows) {
  const struct {
    const char* bytes;
    std::uint64_t limit;
    std::vector<std::string> lines;
    bool cut;
  } cases[] = {
      {"ab\r\ncd\r\n", 8, {"ab", "cd"}, false},   // the file ends at the limit
      {"ab\r\ncd\r\nef", 8, {"ab", "cd"}, true},  // more follows the limit
      {"ab\r\ncdef\r\n", 6, {"ab", "cd"}, true},  // a line cut by it
      {"ab\r\ncd", 100, {"ab", "cd"}, false},     // a limit past the end
      {"ab\r\n\x1a"
       "cd",
       5,
       {"ab"},
       false},  // byte 26 ends the file before the limit
  };
  for (const auto& c : cases) {
    testing::ScratchDirectory dir;
    testing::write_bytes(dir / "lines", c.bytes);
    LineReader reader(dir / "lines", Links::kFollow, c.limit);
    std::vector<std::string> lines;
    while (auto line = reader.next_line()) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << c.bytes;
    EXPECT_EQ(reader.cut_at_limit(), c.cut) << c.bytes;
  }
}

}  // namespace
}  // namespace marvol::platform
