#include "hosts/synchronet.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "hosts/config_values.h"
#include "hosts/field_readers.h"
#include "hosts/field_writers.h"
#include "hosts/user_source.h"
#include "platform/byte_masks.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {
namespace {

constexpr bool no_caller(std::uint64_t misc, bool network_account) {
  return (misc & (kSynchronetDeleted | kSynchronetInactive)) != 0 || network_account;
}

// A line or record that cannot be read: only the reason is set.
void fail(HostRecord& user, const char* reason) { user = HostRecord{.failure = reason}; }

void no_caller_record(HostRecord& user) { user = HostRecord{}; }

// A last logon into last_on: empty (or a zero date) for a user who never called. False for a
// text that is no date.
bool last_on_of(std::string_view text, std::int64_t& last_on) {
  if (text.empty() || text.starts_with("00000000")) {
    last_on = kNeverCalled;
    return true;
  }
  const auto time = compact_utc_time(text);
  last_on = time.value_or(0);
  return time.has_value();
}

// The fields read, in this order in a line's Fields.
constexpr std::size_t kRead[] = {
    synchronet_tab::kNumber, synchronet_tab::kLocation,      synchronet_tab::kTelephone,
    synchronet_tab::kMisc,   synchronet_tab::kLastOn,        synchronet_tab::kLogons,
    synchronet_tab::kPosts,  synchronet_tab::kUploadedFiles, synchronet_tab::kDownloadedFiles,
    synchronet_tab::kLevel,  synchronet_tab::kRestrictions};

// For each field position, its place in kRead (for the fields read).
constexpr auto kSlotOf = [] {
  std::array<std::uint8_t, synchronet_tab::kFieldsRead> slots{};
  for (std::size_t i = 0; i < std::size(kRead); ++i) slots[kRead[i]] = static_cast<std::uint8_t>(i);
  return slots;
}();

// The fields read of a line, kept as where each starts and ends: nothing to clear first.
struct Fields {
  const char* line;
  std::array<std::uint16_t, std::size(kRead)> from;
  std::array<std::uint16_t, std::size(kRead)> to;
  // The field at a position of kRead.
  std::string_view operator[](std::size_t position) const {
    const std::size_t slot = kSlotOf[position];
    return {line + from[slot], static_cast<std::size_t>(to[slot] - from[slot])};
  }
};

// The characters of a line, before its line feed.
constexpr std::size_t kText = kSynchronetLineLength - 1;

// Splits the fields read off a line at its tabs, by position: a line feed before the line's
// end is a byte of its field's text (the host's web profile page stores a location as given,
// refusing only tabs). The tabs are found 64 bytes at a time as masks (platform/byte_masks.h),
// and their places taken off the mask a byte at a time through a table, up to the block that
// holds the tab ending the last field read; what follows that block is not looked at. (Its
// figures: docs/performance.md, "Fast paths and their figures".)
void split_fields(const char* line, Fields& fields) {
  constexpr std::size_t kTabsRead = synchronet_tab::kFieldsRead;  // tab t ends field t
  constexpr std::size_t kBlock = platform::kMaskBlock;
  // Room for every tab of the last block looked at, and for set_bit_places()'s left-overs.
  std::array<std::uint16_t, kTabsRead + kBlock + 7> tabs;
  std::size_t found = 0;
  for (std::size_t at = 0; at < kText && found < kTabsRead; at += kBlock) {
    const char* block = line + at;
    std::array<char, kBlock> last;  // the line's last bytes, and none past them
    if (at + kBlock > kText) {
      std::fill(std::copy(block, line + kText, last.data()), last.end(), '\0');
      block = last.data();
    }
    found += platform::set_bit_places(platform::equal_byte_mask(block, '\t'),
                                      static_cast<std::uint16_t>(at), tabs.data() + found);
  }
  found = std::min(found, kTabsRead);
  // A line with fewer fields: the last one runs to the line feed, those after it are empty.
  for (std::size_t i = 0; i < std::size(kRead); ++i) {
    const std::size_t field = kRead[i];
    const std::size_t from = field == 0 ? 0 : field <= found ? tabs[field - 1] + 1u : kText;
    const std::size_t to = field < found ? tabs[field] : kText;
    fields.from[i] = static_cast<std::uint16_t>(from);
    fields.to[i] = static_cast<std::uint16_t>(to);
  }
}

// Whether the restriction letters hold Q, another board's network account; the host upper-cases
// the letters when it reads them, so "q" is one too.
bool network_account(std::string_view restrictions) {
  return std::ranges::any_of(restrictions, [](char c) { return c == 'Q' || c == 'q'; });
}

// The rest of a line after the number field and its tab, where the alias (field 2) starts.
std::string_view alias_after(const char* line, std::string_view number) {
  const auto start = static_cast<std::size_t>(number.data() + number.size() - line) + 1;
  return start < kSynchronetLineLength - 1
             ? std::string_view(line + start, kSynchronetLineLength - 1 - start)
             : std::string_view();
}

// The user of a line, into the whole of user.
void decode_line(const char* line, std::uint64_t number, HostRecord& user) {
  using namespace synchronet_tab;
  // A line rewritten while it was read, or one that is not a user.tab line, has no line feed
  // at its end.
  if (line[kSynchronetLineLength - 1] != '\n') {
    return fail(user,
                "no line feed at byte 1000 (the line was being rewritten, or this is not a "
                "user.tab of 1000-byte lines)");
  }
  // The fields up to the last one read, by position; a line with fewer holds empty ones.
  Fields fields;
  fields.line = line;
  split_fields(line, fields);
  // Numbers of up to 8 digits read as one word, where the line holds 8 bytes from the start.
  const auto number_of = [line](std::string_view field, std::int64_t& value) {
    if (field.data() + 8 <= line + kSynchronetLineLength) return decimal_in_word(field, value);
    const auto read = decimal_field(field);
    value = read.value_or(0);
    return read.has_value();
  };
  std::int64_t user_number = 0;
  if (!number_of(fields[kNumber], user_number) || fields[kNumber].empty() ||
      static_cast<std::uint64_t>(user_number) != number) {
    return fail(user,
                "the first field is not the user's number (the line was being rewritten, or "
                "this is not a user.tab)");
  }
  const auto misc = hexadecimal_field(fields[kMisc]);
  if (!misc) return fail(user, "misc flags (field 17) are not a hexadecimal number");
  if (no_caller(*misc, network_account(fields[kRestrictions]))) {
    return no_caller_record(user);
  }

  std::int64_t level = 0, logons = 0, posts = 0, uploads = 0, downloads = 0;
  if (!number_of(fields[kLevel], level)) {
    return fail(user, "security level (field 50) is not a number");
  }
  std::int64_t last_on = 0;
  if (!last_on_of(fields[kLastOn], last_on)) {
    return fail(user, "last logon (field 31) is not a date YYYYMMDDThhmm[ss]Z");
  }
  if (!number_of(fields[kLogons], logons)) {
    return fail(user, "logons (field 33) are not a number");
  }
  if (!number_of(fields[kPosts], posts)) {
    return fail(user, "posts (field 38) are not a number");
  }
  if (!number_of(fields[kUploadedFiles], uploads)) {
    return fail(user, "uploaded files (field 44) are not a number");
  }
  if (!number_of(fields[kDownloadedFiles], downloads)) {
    return fail(user, "downloaded files (field 46) are not a number");
  }
  user = HostRecord{.caller = true,
                    .has_level = true,
                    .level = level,
                    // The alias follows the number and its tab; ended where --exclude-user
                    // looks at it, at the next tab.
                    .name = alias_after(line, fields[kNumber]),
                    .location = fields[kLocation],
                    .telephone = fields[kTelephone],
                    .calls = logons,
                    .messages = posts,
                    .uploads = uploads,
                    .downloads = downloads,
                    .last_call = last_on};
}

// The user of a record, into the whole of user.
void decode_record(const char* record, HostRecord& user) {
  using namespace synchronet_dat;
  const auto field = [record](std::size_t offset, std::size_t length) {
    // Padding is byte 3; a NUL ends a field too.
    return text_before(text_before(std::string_view(record + offset, length), kPadding), '\0');
  };
  const auto misc = hexadecimal_field(field(kMiscOffset, kMiscLength));
  const auto restrictions = hexadecimal_field(field(kRestrictionsOffset, kRestrictionsLength));
  if (!misc) return fail(user, "misc flags (offset 538) are not a hexadecimal number");
  if (!restrictions) return fail(user, "restrictions (offset 525) are not a hexadecimal number");
  if (no_caller(*misc, (*restrictions & kSynchronetNetwork) != 0)) return no_caller_record(user);

  const auto level = decimal_field(field(kLevelOffset, kLevelLength));
  const auto last_on = hexadecimal_field(field(kLastOnOffset, kLastOnLength));
  const auto logons = decimal_field(field(kLogonsOffset, kLogonsLength));
  const auto posts = decimal_field(field(kPostsOffset, kPostsLength));
  const auto uploads = decimal_field(field(kUploadsOffset, kUploadsLength));
  const auto downloads = decimal_field(field(kDownloadsOffset, kDownloadsLength));
  if (!level) return fail(user, "security level (offset 497) is not a number");
  if (!last_on) return fail(user, "last logon (offset 354) is not a hexadecimal time");
  if (!logons) return fail(user, "logons (offset 388) are not a number");
  if (!posts) return fail(user, "posts (offset 418) are not a number");
  if (!uploads) return fail(user, "uploaded files (offset 455) are not a number");
  if (!downloads) return fail(user, "downloaded files (offset 470) are not a number");
  user =
      HostRecord{.caller = true,
                 .has_level = true,
                 .level = *level,
                 // Ended where --exclude-user looks at it, at its padding.
                 .name = std::string_view(record + kAliasOffset, kAliasLength),
                 .location = field(kLocationOffset, kLocationLength),
                 .telephone = field(kTelephoneOffset, kTelephoneLength),
                 .calls = *logons,
                 .messages = *posts,
                 .uploads = *uploads,
                 .downloads = *downloads,
                 .last_call = *last_on == 0 ? kNeverCalled : static_cast<std::int64_t>(*last_on)};
}

}  // namespace

void read_synchronet_line(const char* line, std::uint64_t number, HostRecord& user) {
  decode_line(line, number, user);
}

void read_synchronet_record(const char* record, HostRecord& user) { decode_record(record, user); }

namespace {

// The average file of a board, for the byte counts beside the file counts.
constexpr std::int64_t kBytesPerFile = 350'000;

constexpr std::uint64_t misc_flags(const HostUser& user) {
  if (user.status == HostUser::Status::kDeleted) return kSynchronetDeleted;
  if (user.status == HostUser::Status::kInactive) return kSynchronetInactive;
  return 0;
}

}  // namespace

void encode_synchronet_line(const HostUser& user, char* line) {
  using namespace synchronet_tab;
  std::array<std::string, kFieldsRead> fields;
  fields[kNumber] = std::to_string(user.number);
  fields[kAlias] = user.alias;
  fields[kLocation] = cut(platform::utf8_to_cp437(user.location), kSynchronetLocationWidth);
  fields[kTelephone] = cut(user.telephone, kSynchronetTelephoneWidth);
  fields[kMisc] = hexadecimal(misc_flags(user));
  if (user.last_call) fields[kLastOn] = compact_utc_text(*user.last_call);
  fields[kLogons] = std::to_string(user.calls);
  fields[kPosts] = std::to_string(user.messages);
  fields[kUploadedBytes] = std::to_string(user.uploads * kBytesPerFile);
  fields[kUploadedFiles] = std::to_string(user.uploads);
  fields[kDownloadedBytes] = std::to_string(user.downloads * kBytesPerFile);
  fields[kDownloadedFiles] = std::to_string(user.downloads);
  fields[kLevel] = std::to_string(user.level);
  if (user.status == HostUser::Status::kNetwork) fields[kRestrictions] = "Q";

  std::fill(line, line + kSynchronetLineLength - 1, '\t');
  line[kSynchronetLineLength - 1] = '\n';
  std::size_t at = 0;
  for (const std::string& field : fields) {
    std::copy(field.begin(), field.end(), line + at);
    at += field.size() + 1;
  }
}

void encode_synchronet_record(const HostUser& user, char* record) {
  using namespace synchronet_dat;
  std::fill(record, record + kSynchronetRecordLength, kPadding);
  put_padded(record, kAliasOffset, kAliasLength, user.alias, kPadding);
  put_padded(record, kLocationOffset, kLocationLength, platform::utf8_to_cp437(user.location),
             kPadding);
  put_padded(record, kTelephoneOffset, kTelephoneLength, user.telephone, kPadding);
  char last_on[16];
  std::snprintf(last_on, sizeof last_on, "%08llX",
                static_cast<unsigned long long>(user.last_call.value_or(0)));
  put_padded(record, kLastOnOffset, kLastOnLength, last_on, kPadding);
  for (const auto& [offset, figure] :
       {std::pair{kLogonsOffset, user.calls}, std::pair{kPostsOffset, user.messages},
        std::pair{kUploadsOffset, user.uploads}, std::pair{kDownloadsOffset, user.downloads}}) {
    put_padded(record, offset, kLogonsLength, std::to_string(at_most(figure, 99'999)), kPadding);
  }
  put_padded(record, kLevelOffset, kLevelLength, std::to_string(at_most(user.level, 99)), kPadding);
  put_padded(record, kRestrictionsOffset, kRestrictionsLength,
             hexadecimal(user.status == HostUser::Status::kNetwork ? kSynchronetNetwork : 0),
             kPadding);
  put_padded(record, kMiscOffset, kMiscLength, hexadecimal(misc_flags(user)), kPadding);
}

namespace {

void decode_tab_line(const char* bytes, std::uint64_t number, const void*, HostRecord& user) {
  read_synchronet_line(bytes, number, user);
}
void decode_dat_record(const char* bytes, std::uint64_t, const void*, HostRecord& user) {
  read_synchronet_record(bytes, user);
}

// user.tab, or user.dat where there is no user.tab: an upgrade to 3.20 leaves the old user.dat
// beside the user.tab it made, and user.tab is the live one.
constexpr HostFile kFiles[] = {
    {.name = kSynchronetTabName,
     .record_length = kSynchronetLineLength,
     .unit = "line",
     .decode = decode_tab_line,
     .encode = encode_synchronet_line,
     .lowest_level = 0,
     .highest_level = 255},
    {.name = kSynchronetDatName,
     .record_length = kSynchronetRecordLength,
     .decode = decode_dat_record,
     .encode = encode_synchronet_record,
     .lowest_level = 0,
     .highest_level = 99,
     .largest_figure = 99'999},  // 5 digits
};

// The board's name is the name= line at the top of ctrl/main.ini, two directories above
// data/user/.
const BoardNameFile kBoardNameFile{
    .path = "../../ctrl/main.ini",
    .where = "the name= line before the first section of ctrl/main.ini",
    .read = [](std::string_view text) { return ini_top_value(text, "name"); }};

// Another board's network account (restriction Q).
constexpr HostUser::Status kMoreStatuses[] = {HostUser::Status::kNetwork};

}  // namespace

const Host kSynchronetHost{
    .kind = HostKind::kSynchronet,
    .name = "synchronet",
    .board = "a Synchronet board",
    .files = kFiles,
    .files_help = "user.tab, or user.dat of 3.19 and earlier",
    .location_width = kSynchronetLocationWidth,
    .telephone_width = kSynchronetTelephoneWidth,
    .form = "synchronet",
    .usual_users_directory = "/sbbs/data/user/",
    .usual_bulletin = "/sbbs/text/TOWNS",
    .usual_line_4 = "90",
    .keeps_user_names = true,
    .board_name = &kBoardNameFile,
    .callers = {.more_statuses = kMoreStatuses, .telephone = HostCallers::Telephone::kFew},
    .find = find_listed_file,
    .open = open_record_file};

}  // namespace marvol::survey
