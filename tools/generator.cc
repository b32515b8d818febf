#include "generator.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "distributions.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "towns.h"

namespace marvol::tools {
namespace {

std::string upper_case(std::string text) {
  for (char& c : text) {
    if ('a' <= c && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

GeneratedSummary generate_users(const Options& options, const RecordSink& sink) {
  Random random(options.seed);
  const auto town_count =
      static_cast<std::size_t>(std::min<std::uint64_t>(options.towns, options.users));
  const std::vector<Town> towns =
      choose_towns(town_count, random, survey::region_table(options.area_codes));
  const std::vector<std::uint32_t> sizes = town_sizes(options.users, town_count);
  std::vector<std::string> shouted;
  shouted.reserve(towns.size());
  for (const Town& town : towns) shouted.push_back(upper_case(town.name));

  TownPicker picker(sizes);
  std::array<char, kUserRecordLength> record{};
  for (std::uint64_t n = 0; n < options.users; ++n) {
    const std::size_t t = picker.next(random);
    const Town& town = towns[t];
    const std::string telephone = telephone_text(random, town.area_code);
    const Figures figures = user_figures(random, sizes[t]);
    UserRecord user;
    // A few users type their town in capitals, as hosts' files show.
    user.city = random.chance(20) ? std::string_view(shouted[t]) : std::string_view(town.name);
    user.telephone = telephone;
    user.screening = screening_level(random, options.excluded);
    user.calls = figures.calls;
    user.messages = figures.messages;
    user.uploads = figures.uploads;
    user.downloads = figures.downloads;
    encode_user_record(user, record);
    sink(record);
  }

  GeneratedSummary summary;
  summary.users = options.users;
  summary.towns = static_cast<std::uint64_t>(
      std::count_if(sizes.begin(), sizes.end(), [](std::uint32_t size) { return size > 0; }));
  summary.largest_town = sizes.empty() ? 0 : sizes.front();
  return summary;
}

GeneratedSummary write_users_file(const Options& options) {
  constexpr std::size_t kBufferRecords = 8192;  // 8 MiB a write
  // A sysop who runs this in the host's directory must not lose the real users file.
  if (!options.force && platform::path_kind(options.output) != platform::PathKind::kMissing) {
    throw Failure(options.output +
                  ": already exists; make-users replaces a file only when "
                  "given --force");
  }
  platform::File file(options.output, options.force ? platform::OpenMode::kWriteEmpty
                                                    : platform::OpenMode::kWriteNew);
  std::vector<char> buffer;
  buffer.reserve(kBufferRecords * kUserRecordLength);
  std::uint64_t offset = 0;
  const auto flush = [&] {
    file.write_at(offset, buffer.data(), buffer.size());
    offset += buffer.size();
    buffer.clear();
  };
  try {
    const GeneratedSummary summary =
        generate_users(options, [&](std::span<const char, kUserRecordLength> record) {
          buffer.insert(buffer.end(), record.begin(), record.end());
          if (buffer.size() == buffer.capacity()) flush();
        });
    flush();
    file.close();
    return summary;
  } catch (...) {
    // The first failure is the one to report; a partial file must not stay behind either way.
    try {
      file.close();
      platform::delete_file(options.output);
    } catch (const Failure&) {
    }
    throw;
  }
}

}  // namespace marvol::tools
