#include "hosts/testing/host_files.h"

#include <algorithm>

#include "hosts/synchronet.h"
#include "hosts/wwiv.h"

namespace marvol::survey::testing {
namespace {

void put(std::string& record, std::size_t offset, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) record[offset + i] = static_cast<char>(value >> (8 * i));
}

void put_text(std::string& record, std::size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

std::string synchronet_tab_line(const std::map<std::size_t, std::string>& fields) {
  std::string line;
  const std::size_t last = fields.empty() ? 0 : fields.rbegin()->first;
  for (std::size_t i = 0; i <= last; ++i) {
    if (i > 0) line += '\t';
    if (const auto field = fields.find(i); field != fields.end()) line += field->second;
  }
  line.resize(kSynchronetLineLength - 1, '\t');
  return line + '\n';
}

std::string synchronet_dat_record(const std::map<std::size_t, std::string>& fields) {
  std::string record(kSynchronetRecordLength, synchronet_dat::kPadding);
  for (std::size_t at = 98; at + 1 < record.size(); at += 100) put_text(record, at, "\r\n");
  for (const auto& [offset, text] : fields) put_text(record, offset, text);
  return record;
}

std::string wwiv_record(const WwivFields& fields) {
  using namespace wwiv;
  std::string record(kWwivRecordLength, '\0');
  put_text(record, kTelephoneOffset, fields.telephone);
  put_text(record, kCityOffset, fields.city);
  put_text(record, kStateOffset, fields.state);
  put_text(record, kCountryOffset, fields.country);
  record[kInactOffset] = static_cast<char>(fields.inact);
  record[kLevelOffset] = static_cast<char>(fields.level);
  put(record, kPostsOffset, fields.posts, 2);
  put(record, kUploadsOffset, fields.uploads, 2);
  put(record, kDownloadsOffset, fields.downloads, 2);
  put(record, kLogonsOffset, fields.logons, 2);
  put(record, kLastLogoffOffset, fields.last_logoff, 4);
  return record;
}

}  // namespace marvol::survey::testing
