#include "bulletin/list_line.h"

#include "platform/failure.h"

namespace marvol::bulletin {
namespace {

// Town and region share the text part with the ", " between them.
constexpr std::size_t kPlaceTextLimit = kTextPartLength - 2;

std::string record_reason(std::string_view file_name, std::uint64_t record_number) {
  return std::string(file_name) + " record " + std::to_string(record_number) + ": ";
}

void append_number_field(std::string& line, std::int16_t count, const char* count_name,
                         std::string_view file_name, std::uint64_t record_number) {
  const std::string digits = std::to_string(count);
  if (digits.size() > kNumberFieldWidth) {
    throw Failure(record_reason(file_name, record_number) + count_name + " count " + digits +
                  " does not fit the five columns of a list line");
  }
  line.append(kNumberFieldWidth - digits.size(), ' ');
  line.append(digits);
}

}  // namespace

std::string list_line(const survey::TallyRecord& record, std::string_view file_name,
                      std::uint64_t record_number) {
  const survey::TallyCounts& counts = record.counts;
  std::string numbers;
  numbers.reserve(kOrderingTextLength);
  append_number_field(numbers, counts.users, "users", file_name, record_number);
  numbers.push_back(' ');
  append_number_field(numbers, counts.calls, "calls", file_name, record_number);
  numbers.push_back(' ');
  append_number_field(numbers, counts.messages, "messages", file_name, record_number);
  numbers.push_back(' ');
  append_number_field(numbers, counts.uploads, "uploads", file_name, record_number);
  numbers.push_back(' ');
  append_number_field(numbers, counts.downloads, "downloads", file_name, record_number);

  const std::size_t place_length = record.town.size() + record.region.size();
  if (place_length > kPlaceTextLimit) {
    throw Failure(record_reason(file_name, record_number) + "town and region texts have " +
                  std::to_string(place_length) +
                  " characters together, more than the 30 a list line holds");
  }
  // The list files are read back by lines, where a carriage return ends a line and byte 26 the
  // file: such a town would split or cut the list and put every later row against wrong figures.
  for (const char byte : record.town) {
    if (byte == '\r' || byte == '\x1a') {
      throw Failure(record_reason(file_name, record_number) + "town text holds " +
                    (byte == '\r' ? "a carriage return (byte 13), which would end its list line"
                                  : "byte 26, which would end the list file") +
                    " early; correct the town of this user in the users file");
    }
  }
  std::string line;
  line.reserve(kListLineLength);
  line.append(record.town);
  line.append(", ");
  line.append(record.region);
  line.append(kPlaceTextLimit - place_length, ' ');
  line.append(numbers);
  return line;
}

}  // namespace marvol::bulletin
