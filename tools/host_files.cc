#include "host_files.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "hosts/enigma.h"
#include "hosts/mystic.h"
#include "platform/failure.h"
#include "platform/file_system.h"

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

// A database in write-ahead-log mode has its log and index files beside it while it is open.
void delete_database_files(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string file = path + suffix;
    if (platform::path_kind(file) != platform::PathKind::kMissing) platform::delete_file(file);
  }
}

}  // namespace

GeneratedSummary write_enigma_file(const Options& options) {
  refuse_existing_output(options);
  if (options.force) delete_database_files(options.output);
  try {
    survey::EnigmaDatabaseWriter database(options.output);
    GeneratedSummary summary = generate_host_users(options, [&](const HostUser& user) {
      if (const auto row = survey::enigma_row(user)) database.add(*row);
    });
    database.finish();
    // The board deletes a deleted user's rows (enigma_row() gives none).
    summary.users -= summary.kinds->deleted;
    summary.kinds->not_written = summary.kinds->deleted;
    summary.kinds->deleted = 0;
    return summary;
  } catch (...) {
    try {
      delete_database_files(options.output);
    } catch (const Failure&) {
    }
    throw;
  }
}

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
