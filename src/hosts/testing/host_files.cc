/*
 * Builds Synchronet lines and records from fields keyed by position, and moves whole ENiGMA½
 * databases in and out through their reader and writer classes.
 */
#include "hosts/testing/host_files.h"

#include <algorithm>

#include "hosts/synchronet.h"

namespace marvol::survey::testing {
namespace {

void put_text(std::string& record, std::size_t offset, const std::string& text) {
  // Overwrites in place without growing the record, so offset plus text length must stay within
  // it.
  std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

std::string synchronet_tab_line(const std::map<std::size_t, std::string>& fields) {
  std::string line;
  // The highest key, as the map is ordered: {0: "A", 2: "B"} gives "A", two tabs, "B".
  const std::size_t last = fields.empty() ? 0 : fields.rbegin()->first;
  for (std::size_t i = 0; i <= last; ++i) {
    if (i > 0) line += '\t';
    if (const auto field = fields.find(i); field != fields.end()) line += field->second;
  }
  // Also cuts a longer line, so the line feed is at the same byte whatever the fields.
  line.resize(kSynchronetLineLength - 1, '\t');
  return line + '\n';
}

std::string synchronet_dat_record(const std::map<std::size_t, std::string>& fields) {
  std::string record(kSynchronetRecordLength, synchronet_dat::kPadding);
  for (std::size_t at = 98; at + 1 < record.size(); at += 100) put_text(record, at, "\r\n");
  // After the line ends, so a field laid over one replaces it.
  for (const auto& [offset, text] : fields) put_text(record, offset, text);
  return record;
}

HostRecord decoded(const HostFile& file, const char* bytes, std::uint64_t number) {
  HostRecord record;
  file.decode(bytes, number, file.layout, record);
  return record;
}

std::vector<EnigmaUser> read_enigma_users(const std::string& path) {
  const EnigmaDatabase database(path);
  std::vector<EnigmaUser> users;
  std::vector<EnigmaUser> batch;
  constexpr std::size_t kBatch = 64;
  // Ids start at 1: 130 users are read from 1, 65 and 129.
  for (std::uint64_t first = 1; first <= database.user_count(); first += kBatch) {
    database.read(first, kBatch, batch);
    users.insert(users.end(), batch.begin(), batch.end());
  }
  return users;
}

void write_enigma_database(const std::string& path, const std::vector<EnigmaRow>& users) {
  EnigmaDatabaseWriter database(path);
  for (const EnigmaRow& user : users) database.add(user);
  database.finish();
}

}  // namespace marvol::survey::testing
