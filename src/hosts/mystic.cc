/*
 * Reads and writes the user records of a Mystic board, with each field's place taken from a
 * MysticLayout instead of fixed in the code. When a board is opened, mystic_layout_for() settles
 * the layout from the options, the version in mystic.dat or the install's Pascal declarations.
 * open() then puts that layout and its record size into a copy of the file's row and hands it to a
 * RecordSource. The row's decode gets the layout back as an untyped pointer and passes it to
 * read_mystic_record(). Writing goes the other way through encode_mystic_record(), from the row
 * with the 1.10 layout. kMysticHost at the end ties these functions to the host table.
 */
#include "hosts/mystic.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "hosts/field_readers.h"
#include "hosts/field_writers.h"
#include "hosts/mystic_texts.h"
#include "hosts/pascal_records.h"
#include "hosts/record_source.h"
#include "hosts/user_source.h"
#include "platform/dos_name.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {
namespace {

// A record that cannot be read: only the reason is set.
void fail(HostRecord& user, const char* reason) { user = HostRecord{.failure = reason}; }

std::int64_t integer_at(const char* record, const MysticInteger& field) {
  return integer_le(record + field.offset, field.size, field.is_signed);
}

}  // namespace

// The flags are looked at first, so a deleted or network record is passed over even when its other
// fields are damaged. A locked account is not among the flags tested and stays a caller. The texts
// in user point into record, which must outlive them.
void read_mystic_record(const char* record, const MysticLayout& layout, HostRecord& user) {
  const auto flags = static_cast<std::uint64_t>(integer_at(record, layout.flags));
  if ((flags & (layout.deleted | layout.network | layout.no_last_call)) != 0) {
    user = HostRecord{};  // no caller
    return;
  }
  const PascalString city = pascal_string(record + layout.city.offset, layout.city.capacity);
  const PascalString home =
      pascal_string(record + layout.home_phone.offset, layout.home_phone.capacity);
  const PascalString data =
      pascal_string(record + layout.data_phone.offset, layout.data_phone.capacity);
  // The first bad field ends the reading, and fail() clears the rest of user, so nothing half read
  // reaches the caller.
  if (city.too_long) return fail(user, "City's length byte is past its field");
  if (home.too_long) return fail(user, "HomePhone's length byte is past its field");
  if (data.too_long) return fail(user, "DataPhone's length byte is past its field");
  // A signed LongInt in Mystic, whose dates from 2044 on would be negative: read unsigned.
  const auto last_on = static_cast<std::uint32_t>(
      integer_le(record + layout.last_on.offset, layout.last_on.size, false));
  std::int64_t last_call = kNeverCalled;
  // 0 means no call yet and must be caught before dos_date_time(), which refuses it because its
  // day is 0.
  if (last_on != 0) {
    const auto local = dos_date_time(last_on);
    if (!local) return fail(user, "LastOn is not a DOS date and time");
    // The board stored its own clock time, which becomes UTC here.
    last_call = platform::utc_of_local_time(*local);
  }
  // Members not named here, such as name, go back to their defaults, so nothing of the previous
  // user stays behind. The data phone counts only where the home phone is empty.
  user = HostRecord{.caller = true,
                    .has_level = true,
                    .level = integer_at(record, layout.security),
                    .location = city.text,
                    .telephone = home.text.empty() ? data.text : home.text,
                    .calls = integer_at(record, layout.calls),
                    .messages = integer_at(record, layout.posts),
                    .uploads = integer_at(record, layout.uploads),
                    .downloads = integer_at(record, layout.downloads),
                    .last_call = last_call};
}

namespace {

// Writes the length byte, then the text cut to the field: with a capacity of 25, a text of 30
// bytes gets length 25 and its first 25 bytes. Bytes after a shorter text stay as they were, which
// the length byte makes harmless to a reader.
void put_string(char* record, const MysticString& field, std::string_view text) {
  const std::size_t length = std::min(text.size(), field.capacity);
  record[field.offset] = static_cast<char>(length);
  std::memcpy(record + field.offset + 1, text.data(), length);
}

// A figure as a field of that width holds it: at most its largest value, but a 16-bit count
// of Mystic's wraps, as its own additions do (70,000 downloads are kept as 4,464).
void put_figure(char* record, const MysticInteger& field, std::int64_t value, bool wraps) {
  // Two bytes hold at most 32767 signed or 65535 unsigned. Eight bytes are handled apart because
  // shifting a 64-bit one by 64 is undefined, and no value passed in exceeds INT64_MAX.
  const std::uint64_t top = field.size >= 8   ? INT64_MAX
                            : field.is_signed ? (std::uint64_t{1} << (8 * field.size - 1)) - 1
                                              : (std::uint64_t{1} << (8 * field.size)) - 1;
  // top is all one bits, so it also serves as the mask that wraps: 70,000 & 65,535 is 4,464. A
  // negative value takes the other branch even when wrapping is asked for, and is kept as 0.
  const std::uint64_t kept =
      wraps && value > 0 ? static_cast<std::uint64_t>(value) & top : at_most(value, top);
  put_le(record, field.offset, kept, field.size);
}

// A Unix time as the DOS packed date and time of its clock time in UTC: 2-second steps, the
// years 1980 to 2107 the format holds.
std::uint32_t dos_packed(std::int64_t unix_time) {
  const CivilTime civil = civil_time_of(unix_time);
  // Years outside the range are held to its ends before any shifting, since year - 1980 has only
  // seven bits and would otherwise spill or turn negative.
  if (civil.year < 1980) return 0x00210000;  // 1980-01-01 00:00
  if (civil.year > 2107) return 0xFF9FBF7D;  // 2107-12-31 23:59:58
  // 2026-06-22 gives 46 << 9 | 6 << 5 | 22 = 0x5CD6.
  const auto date =
      static_cast<std::uint32_t>(civil.year - 1980) << 9 | civil.month << 5 | civil.day;
  // 18:25:58 gives 18 << 11 | 25 << 5 | 29 = 0x933D; an odd second is rounded down by the halving.
  const auto time =
      static_cast<std::uint32_t>(civil.hours << 11 | civil.minutes << 5 | civil.seconds / 2);
  return date << 16 | time;
}

}  // namespace

// Writes just the fields that read_mystic_record() reads. All other bytes of record stay as the
// caller left them, so it should be cleared beforehand. Deleted and disabled accounts share one
// flag and both read back as no caller.
void encode_mystic_record(const HostUser& user, const MysticLayout& layout, char* record) {
  std::uint64_t flags = 0;
  switch (user.status) {
    case HostUser::Status::kActive:
      break;
    case HostUser::Status::kDeleted:
    case HostUser::Status::kDisabled:
      flags = layout.deleted;
      break;
    case HostUser::Status::kInactive:
      flags = layout.no_last_call;
      break;
    case HostUser::Status::kNetwork:
      flags = layout.network;
      break;
    case HostUser::Status::kLocked:
      flags = layout.locked_out;
      break;
  }
  put_le(record, layout.flags.offset, flags, layout.flags.size);
  // Converted before it is cut, so the field's capacity counts code page 437 characters and no
  // UTF-8 sequence is split.
  put_string(record, layout.city, platform::utf8_to_cp437(user.location));
  put_string(record, layout.home_phone, user.telephone);
  put_string(record, layout.data_phone, "");
  put_figure(record, layout.security, user.level, false);
  put_figure(record, layout.calls, user.calls, false);
  put_figure(record, layout.posts, user.messages, false);
  put_figure(record, layout.uploads, user.uploads, false);
  // Only a two-byte download count wraps; in a layout with a wider field it stops at the top like
  // the other figures.
  put_figure(record, layout.downloads, user.downloads, layout.downloads.size == 2);
  // 0 marks a user who never called. It cannot be mistaken for a time, as dos_packed() gives
  // nothing below 0x00210000.
  put_le(record, layout.last_on.offset, user.last_call ? dos_packed(*user.last_call) : 0,
         layout.last_on.size);
}

MysticLayout mystic_layout_from_file(const std::string& path) {
  constexpr std::uint64_t kLargest = 4 << 20;  // Mystic's own are some 40 KB
  const platform::File file(path, platform::OpenMode::kRead, platform::Links::kFollowOwn);
  // The length is checked before the buffer is made, so a wrong path to some huge file costs no
  // memory.
  if (file.length() > kLargest) {
    throw Failure(path + ": " + std::to_string(file.length()) +
                  " bytes, too large for Pascal declarations of records");
  }
  std::string text(static_cast<std::size_t>(file.length()), '\0');
  // Cut to what was really read, in case the file came out shorter than its length said.
  text.resize(file.read_at(0, text.data(), text.size()));
  return mystic_layout_from(PascalDeclarations(text, path), path);
}

namespace {

// The version Mystic wrote at the start of mystic.dat (the String[8] DataChanged, "1.10 A11"),
// or nothing where there is no mystic.dat.
std::optional<std::string> version_in(const std::string& path) {
  if (platform::path_kind(path) == platform::PathKind::kMissing) return std::nullopt;
  const platform::File file(path, platform::OpenMode::kRead, platform::Links::kFollowOwn);
  // One length byte and up to eight characters.
  char bytes[9] = {};
  const std::size_t read = file.read_at(0, bytes, sizeof bytes);
  const auto length = static_cast<unsigned char>(bytes[0]);
  // An empty file fails here too, as 0 bytes read is less than 1. With a length byte of 8, all
  // nine bytes must have been read.
  if (read < 1 + std::size_t{length} || length < 1 || length > 8) {
    throw Failure(path + ": does not begin with the version of Mystic that wrote it");
  }
  return std::string(bytes + 1, length);
}

}  // namespace

// Named declarations win and no version is looked up then; next comes a version given on the
// command line, and last the one in mystic.dat. users_directory must end in its separator, since
// names are put directly after it.
MysticLayout mystic_layout_for(const std::string& users_directory, const MysticChoice& choice) {
  if (!choice.records.empty()) return mystic_layout_from_file(choice.records);
  std::string version = choice.version;
  const std::string configuration = platform::dos_name(users_directory + "../mystic.dat");
  if (version.empty()) {
    const auto found = version_in(configuration);
    if (!found) {
      throw Failure(users_directory + kMysticUsersName +
                    ": which version of Mystic wrote it is not known: there is no " +
                    configuration +
                    " (run with --mystic-version 1.10 for Mystic 1.10, or with --mystic-records "
                    "PATH naming a later version's docs/records.112)");
    }
    version = *found;
  }
  // rfind() from position 0 tests only the start, so "1.10 A11" matches as well as a plain "1.10".
  // Every other version needs declarations to read.
  if (version.rfind("1.10", 0) == 0) return kMystic110Layout;
  const std::string records = platform::dos_name(users_directory + "../docs/records.112");
  if (platform::path_kind(records) == platform::PathKind::kMissing) {
    throw Failure(users_directory + kMysticUsersName + ": Mystic " + version + " (" +
                  (choice.version.empty() ? configuration : "--mystic-version") +
                  ") lays out its users as its install's docs/records.112 declares, and there "
                  "is none at " +
                  records + " (copy it there, or name it with --mystic-records PATH)");
  }
  return mystic_layout_from_file(records);
}

namespace {

// layout has to point to a MysticLayout, as it does both in kFiles and in the copy open() makes.
void decode(const char* bytes, std::uint64_t, const void* layout, HostRecord& user) {
  read_mystic_record(bytes, *static_cast<const MysticLayout*>(layout), user);
}

void encode(const HostUser& user, char* record) {
  encode_mystic_record(user, kMystic110Layout, record);
}

// The record length and layout here are those of 1.10; open() replaces both in its copy once the
// board's layout is known, while encode keeps to 1.10.
constexpr HostFile kFiles[] = {{.name = kMysticUsersName,
                                .record_length = kMystic110Layout.record_size,
                                .decode = decode,
                                .encode = encode,
                                .largest_figure = 2'147'483'647,  // a LongInt; DLs wraps at 16 bits
                                .layout = &kMystic110Layout,
                                .beside = "mystic.dat"}};

// Where the version and a later version's layout are read (mystic_layout_for()).
constexpr const char* kMoreFilesRead[] = {"../mystic.dat", "../docs/records.112"};

// open() looks the values up by these same names, so a name changed here has to change there.
constexpr HostOption kOptions[] = {
    {.name = "mystic-records",
     .value = "PATH",
     .help = "lay users.dat out as the Pascal declarations in PATH declare RecUser (a Mystic "
             "1.12 install's docs/records.112), whatever the version",
     .names_a_file_read = true},
    {.name = "mystic-version",
     .value = "VERSION",
     .help = "the board's version of Mystic where no mystic.dat above the users directory says "
             "it: 1.10 for the layout marvol knows, another to take the layout from "
             "../docs/records.112"},
};

// Mystic 1.10's mystic.dat: the String[30] BBSName at 989 of RecConfig, after the version, two
// counters and twelve paths. A later version's configuration is laid out otherwise.
constexpr std::size_t kBoardNameOffset = 989;
// Characters only: with its length byte the field takes 31 bytes, so the file must hold at least
// 989 + 31 = 1020.
constexpr std::size_t kBoardNameRoom = 30;

const BoardNameFile kBoardNameFile{
    .path = "../mystic.dat",
    .where = "BBSName of a Mystic 1.10 mystic.dat",
    .read = [](std::string_view text) -> std::optional<std::string> {
      // The size test comes first, so that the length byte and the four characters after it exist
      // before they are looked at.
      const bool of_110 = text.size() > 4 && text[0] >= 4 && text.substr(1, 4) == "1.10";
      if (!of_110 || text.size() < kBoardNameOffset + 1 + kBoardNameRoom) return std::nullopt;
      const PascalString name = pascal_string(text.data() + kBoardNameOffset, kBoardNameRoom);
      if (name.too_long || name.text.empty()) return std::nullopt;
      // A copy, because name.text points into the caller's buffer.
      return std::string(name.text);
    }};

std::unique_ptr<UserSource> open(const Host& host, const std::string& users_directory,
                                 const HostOptionValues& options) {
  // Looked for first, so a missing users file is reported before any trouble with the version or
  // declarations.
  const std::string path = host.find(host, users_directory, {});
  // An option not given comes back as an empty text, which mystic_layout_for() takes as no choice.
  const auto given = [&options](std::string_view name) {
    const auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
  };
  auto layout = std::make_shared<const MysticLayout>(mystic_layout_for(
      users_directory, {.records = given("mystic-records"), .version = given("mystic-version")}));
  // A copy, as the table's row is constant and shared by all runs of open().
  HostFile file = host.files.front();
  file.record_length = layout->record_size;
  // A bare pointer that is valid only while the layout lives, which is why RecordSource is also
  // given the shared pointer below. It has to be taken before that pointer is moved away.
  file.layout = layout.get();
  return std::make_unique<RecordSource>(
      path, file, TextWidths{.location = host.location_width, .telephone = host.telephone_width},
      std::move(layout));
}

// A QWK network account, and a locked account, which is still a caller.
constexpr HostUser::Status kMoreStatuses[] = {HostUser::Status::kNetwork,
                                              HostUser::Status::kLocked};

}  // namespace

// What is not named keeps the defaults of Host, among them exact sums, merged towns and a known
// last call. The two widths reach the reader through open(), where a text that fills its field may
// have been cut.
const Host kMysticHost{.kind = HostKind::kMystic,
                       .name = "mystic",
                       .board = "a Mystic board",
                       .files = kFiles,
                       .files_help =
                           "users.dat of 1.10, or of 1.12 laid out by its install's "
                           "docs/records.112",
                       .location_width = 25,
                       .telephone_width = 15,
                       .form = "mystic",
                       .usual_users_directory = "/mystic/data/",
                       .usual_bulletin = "/mystic/text/TOWNS",
                       .usual_line_4 = "255",
                       .board_name = &kBoardNameFile,
                       .options = kOptions,
                       .more_files_read = kMoreFilesRead,
                       .callers = {.sysop_level = 255,
                                   .more_statuses = kMoreStatuses,
                                   .name_format = mystic_name_format,
                                   .telephone = HostCallers::Telephone::kMost,
                                   .telephone_kept = mystic_telephone},
                       .find = find_listed_file,
                       .open = open};

}  // namespace marvol::survey
