/*
 * Turns a seed and options into fixed-length user records, and writes streams of bytes to a file
 * through one large buffer. generate_users() plans the towns once, then draws and encodes one user
 * at a time and pushes each record to a sink. write_users_file() connects that sink to
 * write_output_file(), which opens, fills and closes the file. All draws share one Random, so
 * their order is part of the result for a given seed.
 */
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
GeneratedSummary generate_users(const Options& options, const RecordSink& sink) {
  Random random(options.seed);
  const auto [towns, sizes] =
      plan_towns(options.users, options.towns, random, survey::region_table(options.area_codes));
  std::vector<std::string> shouted;
  shouted.reserve(towns.size());
  for (const Town& town : towns) shouted.push_back(upper_case(town.name));

  TownPicker picker(sizes);
  // One buffer serves all users and the next record overwrites it, so a sink that keeps a record
  // must copy it.
  std::array<char, kUserRecordLength> record{};
  for (std::uint64_t n = 0; n < options.users; ++n) {
    // The town is drawn first because the area code and the limit on the figures depend on it.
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

  return summary_of(options.users, sizes);
}

GeneratedSummary summary_of(std::uint64_t users, const std::vector<std::uint32_t>& sizes) {
  GeneratedSummary summary;
  summary.users = users;
  summary.towns = static_cast<std::uint64_t>(
      std::count_if(sizes.begin(), sizes.end(), [](std::uint32_t size) { return size > 0; }));
  // The first size is taken as the largest, so sizes must descend. {5, 3, 0} gives 2 towns and a
  // largest of 5.
  summary.largest_town = sizes.empty() ? 0 : sizes.front();
  return summary;
}

void refuse_existing_output(const Options& options) {
  // A sysop who runs this in the host's directory must not lose the real users file.
  if (!options.force && platform::path_kind(options.output) != platform::PathKind::kMissing) {
    throw Failure(options.output +
                  ": already exists; make-users replaces a file only when "
                  "given --force");
  }
}

GeneratedSummary write_users_file(const Options& options) {
  return write_output_file(options, [&options](const BytesSink& out) {
    return generate_users(options, [&out](std::span<const char, kUserRecordLength> record) {
      out(std::string_view(record.data(), record.size()));
    });
  });
}

GeneratedSummary write_output_file(const Options& options,
                                   const std::function<GeneratedSummary(const BytesSink&)>& write) {
  constexpr std::size_t kBufferBytes = 8 << 20;
  refuse_existing_output(options);
  // Opened outside the try, so a failed open does not lead to the deletion below.
  platform::File file(options.output, options.force ? platform::OpenMode::kWriteEmpty
                                                    : platform::OpenMode::kWriteNew);
  std::vector<char> buffer;
  buffer.reserve(kBufferBytes);
  std::uint64_t offset = 0;
  const auto flush = [&] {
    file.write_at(offset, buffer.data(), buffer.size());
    offset += buffer.size();
    buffer.clear();
  };
  try {
    const GeneratedSummary summary = write([&](std::string_view bytes) {
      // Flushing before the insert keeps the buffer within its reserved 8 MiB, provided no single
      // piece is larger than that.
      if (buffer.size() + bytes.size() > kBufferBytes) flush();
      buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    });
    // Writes the last, partly filled buffer.
    flush();
    // Closed inside the try, so an error on closing counts as a failed write.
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
