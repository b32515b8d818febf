#include "bulletin/list_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>

#include "platform/failure.h"
#include "tally/tally_record.h"

namespace marvol::bulletin {
namespace {

// The line of a record the plain way, decoding it whole: nothing when it fails.
std::optional<std::string> plain_line(const std::string& record) {
  try {
    const std::span<const char, survey::kTallyRecordLength> bytes(record.data(),
                                                                  survey::kTallyRecordLength);
    return list_line(survey::decode_tally_record(bytes, "CITY.DAT", 1), "CITY.DAT", 1) + "\r\n";
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// Whether a count of the record is one a list line shows otherwise than as its plain digits, or
// one below zero.
bool has_count_not_plain(const std::string& record) {
  const std::span<const char, survey::kTallyRecordLength> bytes(record.data(),
                                                                survey::kTallyRecordLength);
  const survey::TallyCounts counts = survey::decode_tally_record(bytes, "CITY.DAT", 1).counts;
  for (const std::int64_t count :
       {counts.users, counts.calls, counts.downloads, counts.uploads, counts.messages}) {
    if (count < 0 || count > 99999) return true;
  }
  return false;
}

// Whether the text part of line is the record's town, ", " and region as they stand, uncut.
bool shows_the_texts_unchanged(const std::string& record, const std::string& line) {
  const std::string town = record.substr(survey::kTownFieldOffset).c_str();
  const std::string region = record.substr(survey::kRegionFieldOffset).c_str();
  const std::string place = town + ", " + region;
  return place.size() <= kTextPartLength && line.starts_with(place);
}

// A field of the given width holding text bytes up to a random length (the whole width: no NUL
// end), then a NUL, then leftover bytes; the bytes lean towards the ones that matter.
void fill_field(std::string& record, std::size_t offset, std::size_t width, std::mt19937& random) {
  static const std::string kBytes = "abcXYZ ,.-'@?\r\n\x1a\x1b\x01\x1f\x7f\x80\xff";
  std::uniform_int_distribution<std::size_t> length(0, width);
  std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1);
  std::bernoulli_distribution odd(0.05);
  const std::size_t text = length(random);
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = odd(random) ? kBytes[pick(random)] : static_cast<char>('a' + i % 26);
  }
  if (text < width) record[offset + text] = '\0';
}

std::int16_t count_value(std::mt19937& random) {
  static const std::int16_t kEdges[] = {-32768, -10000, -9999, -1,   0,     1,     9,     10,   99,
                                        100,    999,    1000,  9999, 10000, 19999, 20000, 32767};
  std::uniform_int_distribution<std::size_t> edge(0, std::size(kEdges) - 1);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::uniform_int_distribution<int> small(0, 400);
  switch (random() % 4) {
    case 0:
      return kEdges[edge(random)];
    case 1:
      return static_cast<std::int16_t>(any(random));
    default:
      return static_cast<std::int16_t>(small(random));
  }
}

std::int64_t wide_count_value(std::mt19937& random) {
  static const std::int64_t kEdges[] = {
      std::numeric_limits<std::int64_t>::min(), -1, 0, 9999, 10000, 32768, 99999, 100000, 123456,
      std::numeric_limits<std::int64_t>::max()};
  std::uniform_int_distribution<std::size_t> edge(0, std::size(kEdges) - 1);
  std::uniform_int_distribution<std::int64_t> small(0, 99999);
  return random() % 2 ? kEdges[edge(random)] : small(random);
}

// The line taken straight from the bytes is the line the plain way, and it is taken for exactly
// the records, 16-bit or wide, that give a line, have no count below zero or (wide) past 99999
// and show their texts unchanged and uncut (the others go the plain way).
TEST(UsualListLine, EqualsThePlainLineAndTakesExactlyTheUsualRecords) {
  std::mt19937 random(5);
  int usual = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string record(survey::kTallyRecordLength, '\x55');
    // Short texts most of the time, so that most records fit a line.
    fill_field(record, survey::kTownFieldOffset,
               random() % 2 ? survey::kTownFieldLength : 1 + random() % 24, random);
    fill_field(record, survey::kRegionFieldOffset,
               random() % 2 ? survey::kRegionFieldLength : 1 + random() % 16, random);
    for (const std::size_t offset :
         {survey::kUsersOffset, survey::kCallsOffset, survey::kDownloadsOffset,
          survey::kUploadsOffset, survey::kMessagesOffset}) {
      survey::write_int16_le(record.data() + offset, count_value(random));
    }
    if (n % 2 == 1) {
      // Seldom more than one count outside the plain digits, so that many wide records are usual.
      std::int64_t wide[5];
      for (std::int64_t& count : wide)
        count =
            random() % 4 ? static_cast<std::int64_t>(random() % 50000) : wide_count_value(random);
      survey::write_wide_counts(record.data(), wide);
    }
    const std::optional<std::string> plain = plain_line(record);
    char line[kListLineRoom];
    const bool taken = write_usual_list_line(
        std::span<const char, survey::kTallyRecordLength>(record.data(), record.size()), line);
    ASSERT_EQ(taken, plain.has_value() && !has_count_not_plain(record) &&
                         shows_the_texts_unchanged(record, *plain))
        << "record " << n;
    if (taken) {
      ASSERT_EQ(std::string(line, kListLineBytes), *plain) << "record " << n;
      ++usual;
    }
  }
  EXPECT_GT(usual, 2000) << "too few usual records to show anything";
}

std::string record_of(const std::string& town, const std::string& region) {
  std::string record(survey::kTallyRecordLength, '\0');
  record.replace(survey::kTownFieldOffset, town.size(), town);
  record.replace(survey::kRegionFieldOffset, region.size(), region);
  survey::write_int16_le(record.data() + survey::kUsersOffset, 7);
  return record;
}

// What callers typed is shown, never obeyed: no byte of a town can end a list line or the list
// file, reach a terminal as a control byte or start a display code; and a place too long for
// the text part is cut at its 32 columns instead of ending the run.
// Where the bulletin's host shows "@" as it is (ENiGMA½, WWIV), the list line keeps it.
TEST(ListLine, TownTextIsShownSafelyAndCutToTheTextPart) {
  struct Case {
    std::string town;
    std::string region;
    std::string text_part;  // before the blanks that fill it to 32 columns
    std::string with_at_signs_kept = text_part;
  };
  const Case cases[] = {
      {"Car\rriage", "NC", "Car?riage, NC"},
      {"Line\nfeed", "NC", "Line?feed, NC"},
      {"Mark\x1a"
       "er",
       "NC", "Mark?er, NC"},
      {"\x1b[2J\x1b]0;owned\x07", "NC", "?[2J?]0;owned?, NC"},
      {"Del\x7f", "NC", "Del?, NC"},
      {"@CLS@@X8C", "NC", "?CLS??X8C, NC", "@CLS@@X8C, NC"},
      {"@X0FTown", "NC", "?X0FTown, NC", "@X0FTown, NC"},
      {"Erie @\x01", "PA", "Erie ??, PA", "Erie @?, PA"},
      {"\x01\x1f ~\x80\xff", "NC", "?? ~\x80\xff, NC"},
      {"New Westminster", "British Columbia", "New Westminster, British Columbi"},
      {std::string(30, '@'), "Saskatchewan", std::string(30, '?') + ", ",
       std::string(30, '@') + ", "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.town);
    const std::string record = record_of(c.town, c.region);
    for (const AtSigns at_signs : {AtSigns::kShownAsQuestionMarks, AtSigns::kKept}) {
      std::string expected = at_signs == AtSigns::kKept ? c.with_at_signs_kept : c.text_part;
      expected.resize(kTextPartLength, ' ');
      expected += "    7     0     0     0     0";
      const survey::TallyRecord decoded = survey::decode_tally_record(
          std::span<const char, survey::kTallyRecordLength>(record.data(), record.size()),
          "CITY.DAT", 1);
      EXPECT_EQ(list_line(decoded, "CITY.DAT", 1, at_signs), expected);
      char usual[kListLineRoom];
      if (write_usual_list_line(
              std::span<const char, survey::kTallyRecordLength>(record.data(), record.size()),
              usual, at_signs)) {
        EXPECT_EQ(std::string(usual, kListLineLength), expected);
      }
    }
  }
}

}  // namespace
}  // namespace marvol::bulletin
