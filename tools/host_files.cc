#include "host_files.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "enigma_file.h"
#include "hosts/mystic.h"

namespace marvol::tools {
namespace {

// Writes the users of options.host, one record each through the file's encoder.
GeneratedSummary write_host_records(const Options& options, const survey::HostFile& file) {
  return write_output_file(options, [&](const BytesSink& out) {
    std::vector<char> record(file.record_length, '\0');
    for (std::uint64_t i = 0; i < file.leading_records; ++i) {
      out(std::string_view(record.data(), record.size()));
    }
    return generate_host_users(options, [&](const HostUser& user) {
      file.encode(user, record.data());
      out(std::string_view(record.data(), record.size()));
    });
  });
}

}  // namespace

const survey::HostFile& written_file(const Options& options) {
  const survey::Host& host = survey::host_of(options.host);
  if (options.user_dat) {
    for (const survey::HostFile& file : host.files) {
      if (std::strcmp(file.name, kUserDatName) == 0) return file;
    }
  }
  return host.files.front();
}

// Mystic's users.dat as the declarations --mystic-records names lay it out.
GeneratedSummary write_mystic_records(const Options& options) {
  const survey::MysticLayout layout = survey::mystic_layout_from_file(options.mystic_records);
  return write_output_file(options, [&](const BytesSink& out) {
    std::vector<char> record(layout.record_size, '\0');
    return generate_host_users(options, [&](const HostUser& user) {
      survey::encode_mystic_record(user, layout, record.data());
      out(std::string_view(record.data(), record.size()));
    });
  });
}

GeneratedSummary write_host_file(const Options& options) {
  // The native USERS.DAT comes from make-users' own generator, and a database has no records.
  if (options.host == HostKind::kNative) return write_users_file(options);
  if (!options.mystic_records.empty()) return write_mystic_records(options);
  const survey::HostFile& file = written_file(options);
  if (file.encode != nullptr) return write_host_records(options, file);
  return write_enigma_file(options);
}

}  // namespace marvol::tools
