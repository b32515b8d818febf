#include "survey/tally_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "platform/failure.h"
#include "survey/tally_record.h"

namespace marvol::survey {
namespace {

constexpr std::size_t kFirstIndexSlots = 1024;
// The file grows in steps of 1024 records (128 KiB), doubling up to 65536 records (8 MiB); its
// mapping in doubling sizes.
constexpr std::uint64_t kFirstGrowth = 1024;
constexpr std::uint64_t kLargestGrowth = 65536;

}  // namespace

namespace {

// Eight bytes of text at a time (the last ones zero-filled), each folded in by a multiply.
std::uint64_t hash_text(std::string_view text, std::uint64_t hash) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t word = 0;
  if (at < text.size()) std::memcpy(&word, text.data() + at, text.size() - at);
  hash = (hash ^ word ^ (static_cast<std::uint64_t>(text.size()) << 56)) * kMultiplier;
  return hash ^ (hash >> 32);
}

}  // namespace

TallyFile::Key::Key(std::string_view town_text, std::string_view region_text)
    : town(town_text),
      region(region_text),
      hash(static_cast<std::uint32_t>(
          hash_text(region_text, hash_text(town_text, 0x243F6A8885A308D3u)))) {}

namespace {

bool field_holds(const char* field, std::string_view text) {
  return (text.empty() || std::memcmp(field, text.data(), text.size()) == 0) &&
         field[text.size()] == '\0';
}

std::string count_reason(const std::string& path, std::uint64_t record, const char* count,
                         std::int64_t stored, std::int64_t figure) {
  return path + " record " + std::to_string(record) + ": " + count + " count " +
         std::to_string(stored) + (figure < 0 ? " - " : " + ") +
         std::to_string(figure < 0 ? -figure : figure) + " leaves -32768..32767";
}

bool fits_16_bits(std::int64_t value) { return value >= -32768 && value <= 32767; }

void check_text(const std::string& path, const char* what, std::string_view text,
                std::size_t longest) {
  if (text.size() > longest) {
    throw Failure(path + ": " + what + " text of " + std::to_string(text.size()) +
                  " characters (at most " + std::to_string(longest) + ")");
  }
  if (!text.empty() && std::memchr(text.data(), 0, text.size()) != nullptr) {
    throw Failure(path + ": " + what + " text holds a NUL byte");
  }
}

}  // namespace

TallyFile::TallyFile(const std::string& path)
    : file_(path, platform::OpenMode::kReadWriteEmpty), slots_(kFirstIndexSlots) {}

TallyFile::~TallyFile() {
  mapping_ = platform::SharedMapping();
  platform::set_file_length_quietly(file_, record_count_ * kTallyRecordLength);
}

char* TallyFile::record_bytes(std::uint32_t record) const {
  return mapping_.data() + static_cast<std::size_t>(record - 1) * kTallyRecordLength;
}

bool TallyFile::holds(std::uint32_t record, std::string_view town, std::string_view region) const {
  const char* bytes = record_bytes(record);
  return field_holds(bytes + kTownFieldOffset, town) &&
         field_holds(bytes + kRegionFieldOffset, region);
}

void TallyFile::prefetch_slot(const Key& key) const {
  __builtin_prefetch(&slots_[key.hash & (slots_.size() - 1)]);
}

void TallyFile::prefetch_record(const Key& key) const {
  const Slot& slot = slots_[key.hash & (slots_.size() - 1)];
  if (slot.record == 0 || slot.hash != key.hash) return;
  const char* bytes = record_bytes(slot.record);
  __builtin_prefetch(bytes, 1);
  __builtin_prefetch(bytes + kUsersOffset, 1);
}

void TallyFile::add(const Key& key, std::int16_t calls, std::int32_t downloads,
                    std::int32_t uploads, std::int32_t messages) {
  const std::string_view town = key.town;
  const std::string_view region = key.region;
  check_text(path(), "town", town, kLongestTown);
  check_text(path(), "region", region, kLongestRegion);
  const std::uint32_t hash = key.hash;
  const std::size_t mask = slots_.size() - 1;
  std::size_t index = hash & mask;
  for (; slots_[index].record != 0; index = (index + 1) & mask) {
    const Slot& slot = slots_[index];
    if (slot.hash == hash && holds(slot.record, town, region)) {
      update(slot.record, calls, downloads, uploads, messages);
      return;
    }
  }
  slots_[index] = Slot{append(town, region, calls, downloads, uploads, messages), hash};
  if (++used_slots_ * 2 > slots_.size()) grow_index();
}

void TallyFile::update(std::uint32_t record, std::int16_t calls, std::int32_t downloads,
                       std::int32_t uploads, std::int32_t messages) {
  char* bytes = record_bytes(record);
  const std::int64_t stored[5] = {
      read_int16_le(bytes + kUsersOffset), read_int16_le(bytes + kCallsOffset),
      read_int16_le(bytes + kDownloadsOffset), read_int16_le(bytes + kUploadsOffset),
      read_int16_le(bytes + kMessagesOffset)};
  const std::int64_t figures[5] = {1, calls, downloads, uploads, messages};
  std::int64_t sums[5];
  bool all_fit = true;
  for (int i = 0; i < 5; ++i) {
    sums[i] = stored[i] + figures[i];
    all_fit &= fits_16_bits(sums[i]);
  }
  if (!all_fit) {
    // The first sum out of range in the order users, calls, downloads, uploads, messages.
    constexpr const char* kNames[5] = {"users", "calls", "downloads", "uploads", "messages"};
    for (int i = 0; i < 5; ++i) {
      if (!fits_16_bits(sums[i])) {
        throw Failure(count_reason(path(), record, kNames[i], stored[i], figures[i]));
      }
    }
  }
  write_int16_le(bytes + kUsersOffset, static_cast<std::int16_t>(sums[0]));
  write_int16_le(bytes + kCallsOffset, static_cast<std::int16_t>(sums[1]));
  write_int16_le(bytes + kDownloadsOffset, static_cast<std::int16_t>(sums[2]));
  write_int16_le(bytes + kUploadsOffset, static_cast<std::int16_t>(sums[3]));
  write_int16_le(bytes + kMessagesOffset, static_cast<std::int16_t>(sums[4]));
}

std::uint32_t TallyFile::append(std::string_view town, std::string_view region, std::int16_t calls,
                                std::int32_t downloads, std::int32_t uploads,
                                std::int32_t messages) {
  const std::uint64_t number = record_count_ + 1;
  const std::pair<const char*, std::int32_t> figures[] = {
      {"downloads", downloads}, {"uploads", uploads}, {"messages", messages}};
  for (const auto& [name, figure] : figures) {
    if (!fits_16_bits(figure)) {
      throw Failure(path() + " record " + std::to_string(number) + ": new " + name + " count " +
                    std::to_string(figure) + " leaves -32768..32767");
    }
  }
  if (number > std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(path() + ": more than 4294967295 towns");
  }
  if (number > allocated_records_) {
    const std::uint64_t growth = std::clamp(allocated_records_, kFirstGrowth, kLargestGrowth);
    platform::allocate_file_space(file_, (allocated_records_ + growth) * kTallyRecordLength);
    allocated_records_ += growth;
  }
  const std::size_t needed = static_cast<std::size_t>(allocated_records_) * kTallyRecordLength;
  if (mapping_.size() < needed) {
    std::size_t size = std::max<std::size_t>(mapping_.size(), kFirstGrowth * kTallyRecordLength);
    while (size < needed) size *= 2;
    mapping_ = platform::SharedMapping();
    mapping_ = platform::SharedMapping(file_, 0, size, platform::SharedMapping::Access::kReadWrite);
  }

  char* record = record_bytes(static_cast<std::uint32_t>(number));
  std::memset(record, 0, kTallyRecordLength);
  if (!town.empty()) std::memcpy(record + kTownFieldOffset, town.data(), town.size());
  if (!region.empty()) std::memcpy(record + kRegionFieldOffset, region.data(), region.size());
  write_int16_le(record + kUsersOffset, 1);
  write_int16_le(record + kCallsOffset, calls);
  write_int16_le(record + kDownloadsOffset, static_cast<std::int16_t>(downloads));
  write_int16_le(record + kUploadsOffset, static_cast<std::int16_t>(uploads));
  write_int16_le(record + kMessagesOffset, static_cast<std::int16_t>(messages));
  record_count_ = number;
  return static_cast<std::uint32_t>(number);
}

void TallyFile::grow_index() {
  std::vector<Slot> larger(slots_.size() * 2);
  const std::size_t mask = larger.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.record == 0) continue;
    std::size_t index = slot.hash & mask;
    while (larger[index].record != 0) index = (index + 1) & mask;
    larger[index] = slot;
  }
  slots_ = std::move(larger);
}

void TallyFile::close() {
  mapping_ = platform::SharedMapping();
  file_.truncate(record_count_ * kTallyRecordLength);
  file_.close();
}

}  // namespace marvol::survey
