#include "survey/synchronet_user.h"

#include <array>
#include <bit>
#include <span>
#include <string_view>

#include "platform/byte_words.h"
#include "survey/host_fields.h"

namespace marvol::survey {
namespace {

constexpr bool no_caller(std::uint64_t misc, bool network_account) {
  return (misc & (kSynchronetDeleted | kSynchronetInactive)) != 0 || network_account;
}

HostRecord failed(const char* reason) {
  HostRecord record;
  record.failure = reason;
  return record;
}

// A last logon: empty (or a zero date) for a user who never called.
std::optional<std::int64_t> last_on_of(std::string_view text) {
  if (text.empty() || text.starts_with("00000000")) return kNeverCalled;
  return compact_utc_time(text);
}

// The fields read, in this order in a line's Fields.
constexpr std::size_t kRead[] = {
    synchronet_tab::kNumber, synchronet_tab::kLocation,      synchronet_tab::kTelephone,
    synchronet_tab::kMisc,   synchronet_tab::kLastOn,        synchronet_tab::kLogons,
    synchronet_tab::kPosts,  synchronet_tab::kUploadedFiles, synchronet_tab::kDownloadedFiles,
    synchronet_tab::kLevel,  synchronet_tab::kRestrictions};
using Fields = std::array<std::string_view, std::size(kRead)>;

// For each field position, 1 + its place in Fields, or 0 for a field not read.
constexpr auto kSlotOf = [] {
  std::array<std::uint8_t, synchronet_tab::kFieldsRead> slots{};
  for (std::size_t i = 0; i < std::size(kRead); ++i)
    slots[kRead[i]] = static_cast<std::uint8_t>(i + 1);
  return slots;
}();

// The place of a field read in Fields.
constexpr std::size_t slot(std::size_t field) { return kSlotOf[field] - 1u; }

// Bit t: tab t (the one that ends field t) ends or starts a field read.
constexpr std::uint64_t kTabsThatMatter = [] {
  std::uint64_t tabs = 0;
  for (const std::size_t field : kRead) {
    tabs |= std::uint64_t{1} << field;
    if (field > 0) tabs |= std::uint64_t{1} << (field - 1);
  }
  return tabs;
}();

// Splits the fields read off a line at its tabs, eight bytes at a time: most of a line is tabs,
// and a word holding none that matter is only counted. False when a line feed stands among the
// bytes looked at. (A million-line user.tab on one core: 0.76 to 0.95 s of processor time with
// one memchr a field and one for the line feed, 0.61 to 0.64 s so.)
bool split_fields(const char* line, Fields& fields) {
  constexpr std::size_t kText = kSynchronetLineLength - 1;
  std::size_t field = 0;  // the field the next tab ends
  std::size_t start = 0;  // where it starts, when it is read
  const auto tab_at = [&](std::size_t at) {
    if (const std::uint8_t slot = kSlotOf[field]; slot != 0) {
      fields[slot - 1u] = std::string_view(line + start, at - start);
    }
    ++field;
    start = at + 1;
  };
  std::size_t offset = 0;
  for (; offset + 8 <= kText && field < synchronet_tab::kFieldsRead; offset += 8) {
    const std::uint64_t word = platform::word_at(line + offset);
    if (platform::bytes_equal_to(word, '\n') != 0) return false;
    std::uint64_t tabs = platform::bytes_equal_to(word, '\t');
    // The marks, one bit of each byte, summed into the top byte (no popcount instruction is
    // to be had on every processor the build targets).
    const auto count = static_cast<std::size_t>(((tabs >> 7) * platform::kEachByte) >> 56);
    if (((kTabsThatMatter >> field) & ((std::uint64_t{1} << count) - 1)) == 0) {
      field += count;
      continue;
    }
    while (tabs != 0 && field < synchronet_tab::kFieldsRead) {
      const std::size_t byte = platform::first_marked_byte(tabs);
      tab_at(offset + byte);
      tabs &= ~(std::uint64_t{0x80}
                << (8 * (std::endian::native == std::endian::little ? byte : 7 - byte)));
    }
  }
  for (; offset < kText && field < synchronet_tab::kFieldsRead; ++offset) {
    if (line[offset] == '\n') return false;
    if (line[offset] == '\t') tab_at(offset);
  }
  // A line with fewer fields: the last one runs to the line feed, those after it are empty.
  if (field < synchronet_tab::kFieldsRead && kSlotOf[field] != 0) {
    fields[kSlotOf[field] - 1u] = std::string_view(line + start, kText - start);
  }
  return true;
}

}  // namespace

HostRecord read_synchronet_line(const char* line, std::uint64_t number) {
  using namespace synchronet_tab;
  // A line rewritten while it was read, or one that is not a user.tab line, has no line feed
  // at its end.
  if (line[kSynchronetLineLength - 1] != '\n') {
    return failed(
        "no line feed at byte 1000 (the line was being rewritten, or this is not a "
        "user.tab of 1000-byte lines)");
  }
  // The fields up to the last one read, by position; a line with fewer holds empty ones.
  Fields fields{};
  if (!split_fields(line, fields)) {
    return failed("a line feed inside the line (the line was being rewritten)");
  }
  const auto user_number = decimal_field(fields[slot(kNumber)]);
  if (!user_number || fields[slot(kNumber)].empty() ||
      static_cast<std::uint64_t>(*user_number) != number) {
    return failed(
        "the first field is not the user's number (the line was being rewritten, or "
        "this is not a user.tab)");
  }
  const auto misc = hexadecimal_field(fields[slot(kMisc)]);
  if (!misc) return failed("misc flags (field 17) are not a hexadecimal number");
  HostRecord user;
  if (no_caller(*misc, fields[slot(kRestrictions)].find('Q') != std::string_view::npos))
    return user;

  const auto level = decimal_field(fields[slot(kLevel)]);
  const auto last_on = last_on_of(fields[slot(kLastOn)]);
  const auto logons = decimal_field(fields[slot(kLogons)]);
  const auto posts = decimal_field(fields[slot(kPosts)]);
  const auto uploads = decimal_field(fields[slot(kUploadedFiles)]);
  const auto downloads = decimal_field(fields[slot(kDownloadedFiles)]);
  if (!level) return failed("security level (field 50) is not a number");
  if (!last_on) return failed("last logon (field 31) is not a date YYYYMMDDThhmm[ss]Z");
  if (!logons) return failed("logons (field 33) are not a number");
  if (!posts) return failed("posts (field 38) are not a number");
  if (!uploads) return failed("uploaded files (field 44) are not a number");
  if (!downloads) return failed("downloaded files (field 46) are not a number");
  user.caller = true;
  user.has_level = true;
  user.level = *level;
  user.location = fields[slot(kLocation)];
  user.telephone = fields[slot(kTelephone)];
  user.last_call = *last_on;
  user.calls = *logons;
  user.messages = *posts;
  user.uploads = *uploads;
  user.downloads = *downloads;
  return user;
}

HostRecord read_synchronet_record(const char* record) {
  using namespace synchronet_dat;
  const auto field = [record](std::size_t offset, std::size_t length) {
    // Padding is byte 3; a NUL ends a field too.
    return text_before(text_before(std::string_view(record + offset, length), kPadding), '\0');
  };
  const auto misc = hexadecimal_field(field(kMiscOffset, kMiscLength));
  const auto restrictions = hexadecimal_field(field(kRestrictionsOffset, kRestrictionsLength));
  if (!misc) return failed("misc flags (offset 538) are not a hexadecimal number");
  if (!restrictions) return failed("restrictions (offset 525) are not a hexadecimal number");
  HostRecord user;
  if (no_caller(*misc, (*restrictions & kSynchronetNetwork) != 0)) return user;

  const auto level = decimal_field(field(kLevelOffset, kLevelLength));
  const auto last_on = hexadecimal_field(field(kLastOnOffset, kLastOnLength));
  const auto logons = decimal_field(field(kLogonsOffset, kLogonsLength));
  const auto posts = decimal_field(field(kPostsOffset, kPostsLength));
  const auto uploads = decimal_field(field(kUploadsOffset, kUploadsLength));
  const auto downloads = decimal_field(field(kDownloadsOffset, kDownloadsLength));
  if (!level) return failed("security level (offset 497) is not a number");
  if (!last_on) return failed("last logon (offset 354) is not a hexadecimal time");
  if (!logons) return failed("logons (offset 388) are not a number");
  if (!posts) return failed("posts (offset 418) are not a number");
  if (!uploads) return failed("uploaded files (offset 455) are not a number");
  if (!downloads) return failed("downloaded files (offset 470) are not a number");
  user.caller = true;
  user.has_level = true;
  user.level = *level;
  user.location = field(kLocationOffset, kLocationLength);
  user.telephone = field(kTelephoneOffset, kTelephoneLength);
  user.last_call = *last_on == 0 ? kNeverCalled : static_cast<std::int64_t>(*last_on);
  user.calls = *logons;
  user.messages = *posts;
  user.uploads = *uploads;
  user.downloads = *downloads;
  return user;
}

}  // namespace marvol::survey
