#include "hosts/record_source.h"

#include <algorithm>
#include <span>
#include <utility>

#include "hosts/user_rules.h"
#include "places/postal_regions.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/shared_lock.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {

RecordSource::RecordSource(std::string path, const HostFile& file, const TextWidths& widths,
                           std::shared_ptr<const void> layout_owner)
    : layout_(file), layout_owner_(std::move(layout_owner)), widths_(widths) {
  path_ = std::move(path);
  // Through links only where each belongs to the running user or root, as the native file.
  file_.emplace(path_, layout_.record_length, platform::OpenMode::kRead,
                platform::Links::kFollowOwn);
  // Held while the source lives, so the board writes no record while the survey reads.
  if (layout_.locked_by_host && !platform::take_shared_lock(file_->file())) {
    throw Failure(path_ + ": the board has held it locked for " +
                  std::to_string(platform::kSharedLockWait.count() / 1000) +
                  " seconds while writing it; run again when the board is idle");
  }
  const std::uint64_t records = file_->record_count();
  user_count_ = records > layout_.leading_records ? records - layout_.leading_records : 0;
  const std::uint64_t left_over = file_->file().length() % layout_.record_length;
  if (left_over != 0 && records >= layout_.leading_records) {
    throw Failure(reason_for(user_count_ + 1) + "cut short: the file ends " +
                  std::to_string(left_over) + " bytes into it, not after whole " +
                  std::to_string(layout_.record_length) + "-byte " + layout_.unit +
                  "s (being written, or not this host's file)");
  }
}

std::size_t RecordSource::read(std::uint64_t first, std::size_t count, const ReadingRules& rules,
                               char* space, SourceUser* users) const {
  if (count == 0 || !file_) return 0;
  const auto got = static_cast<std::size_t>(
      file_->read_many(first + layout_.leading_records, count,
                       std::span<char>(space, count * layout_.record_length)));
  const PostalRegions& regions = postal_regions(rules.area_codes);
  HostRecord record;
  for (std::size_t i = 0; i < got; ++i) {
    layout_.decode(space + i * layout_.record_length, first + i, layout_.layout, record);
    take_host_user(record, rules, regions, widths_, users[i]);
  }
  return got;
}

std::string RecordSource::reason_for(std::uint64_t n) const {
  return path_ + " " + layout_.unit + " " + std::to_string(n) + ": ";
}

EnigmaSource::EnigmaSource(std::string path, const std::string& excluded_group) {
  path_ = std::move(path);
  // Through links only where each belongs to the running user or root, as the native file; the
  // database is then opened at the end of them, following none.
  database_.emplace(platform::follow_own_links(path_, "cannot open"));
  user_count_ = database_->user_count();
  if (!excluded_group.empty()) excluded_ids_ = database_->ids_in_group(excluded_group);
}

std::size_t EnigmaSource::read(std::uint64_t first, std::size_t count, const ReadingRules& rules,
                               char* space, SourceUser* users) const {
  std::vector<EnigmaUser> batch;
  batch.reserve(count);
  std::call_once(names_taken_, [this, &rules] {
    if (rules.excluded_users.empty()) return;
    const std::vector<std::int64_t> named = database_->ids_named(rules.excluded_users);
    excluded_ids_.insert(excluded_ids_.end(), named.begin(), named.end());
    std::sort(excluded_ids_.begin(), excluded_ids_.end());
  });
  database_->read(first, count, batch);
  const PostalRegions& regions = postal_regions(rules.area_codes);
  std::string cp437;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // A member of the group left out is screened, his fields not read.
    if (std::binary_search(excluded_ids_.begin(), excluded_ids_.end(), batch[i].id)) {
      users[i] = SourceUser{.status = SourceUser::Status::kScreened};
      continue;
    }
    const HostRecord record = enigma_record(batch[i], cp437);
    take_host_user(record, rules, regions, {.location = kEnigmaLocationWidth}, users[i]);
    // The town was found in the converted location; the tally keeps it as the board wrote it,
    // in UTF-8, up to a NUL and within kLongestTown bytes of whole characters. The converted
    // location is the next user's soon: into the reader's space, which lasts until its next
    // read.
    std::string_view utf8;
    if (!users[i].town.empty()) {
      utf8 = platform::utf8_of_cp437_part(
          batch[i].location, static_cast<std::size_t>(users[i].town.data() - cp437.data()),
          users[i].town.size());
      utf8 = platform::utf8_within(utf8.substr(0, utf8.find('\0')), kLongestTown);
    }
    char* town = space + i * kLongestTown;
    std::copy(utf8.begin(), utf8.end(), town);
    users[i].town = std::string_view(town, utf8.size());
  }
  return batch.size();
}

std::string EnigmaSource::reason_for(std::uint64_t n) const {
  const std::string id = n >= 1 && n <= user_count_ ? std::to_string(database_->id_of(n)) : "?";
  return path_ + " user id " + id + ": ";
}

}  // namespace marvol::survey
