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
