#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/host_record.h"
#include "hosts/host_user.h"
#include "places/region_table.h"

// The host table: every bulletin-board host whose users marvol reads, one row each, exported by
// the host's own file pair (hosts/<host>.h). Everything above the readers that differs from
// host to host (the command line, the file names, the default form, table and count width,
// make-users) is read from the row; nothing else switches over hosts.
namespace marvol::survey {

enum class HostKind { kNative, kSynchronet, kWwiv, kEnigma, kMystic };

class UserSource;

// Something more a reason can say about a users directory that holds no users file ("it looks
// like --host wwiv: ..."), or "" when it has nothing to say.
using MissingUsersFileHint = std::function<std::string(const std::string& users_directory)>;

// An option of marvol's command line that one host's reading takes ("--mystic-records PATH");
// given with another host, it is bad use of the command line.
struct HostOption {
  std::string_view name;           // without its dashes
  std::string_view value;          // what it takes, for the help ("PATH")
  std::string_view help;           // what it does, for the help
  bool names_a_file_read = false;  // its value is a file the reader reads: an input of the run
};

// The host options given on the command line: each value by its option's name.
using HostOptionValues = std::map<std::string, std::string, std::less<>>;

// One file a host keeps its users in: its name and, for a file of fixed-length lines or
// records, their layout, how one is taken apart and how one is written.
struct HostFile {
  const char* name = "";  // in the users directory, as the host spells it
  // The bytes of a line or record; 0 for a file that is not one of records (a database).
  std::size_t record_length = 0;
  std::uint64_t leading_records = 0;  // records before user 1, which hold no user
  const char* unit = "record";        // "line" or "record", for reasons
  // Sets the whole of record for the user numbered from 1 whose bytes are given, with one
  // assignment: a record cleared first, or returned and copied, is cleared and copied with
  // string instructions that cost a third of a user.tab line's time (docs/performance.md).
  // layout is the file's layout below.
  void (*decode)(const char* bytes, std::uint64_t number, const void* layout,
                 HostRecord& record) = nullptr;
  // Writes user as one line or record of record_length bytes (make-users, the tests).
  void (*encode)(const HostUser& user, char* record) = nullptr;
  // The levels the file's level field holds.
  std::int64_t lowest_level = -32768;
  std::int64_t highest_level = 32767;
  // The most a figure field (calls, messages, files) holds.
  std::int64_t largest_figure = 4'000'000'000;
  // The host takes an exclusive lock on the file while it uses it: it is read under a shared
  // one, taken within a few seconds (platform/shared_lock.h) or the run fails saying so.
  bool locked_by_host = false;
  // Where decode finds the fields, for a host whose layout is found when the file is opened
  // (Mystic's, from the install's declarations); nullptr where the decoder knows it.
  const void* layout = nullptr;
  // A file the host keeps in the directory above the users directory ("mystic.dat"), which
  // tells its users file from another host's of the same name; nullptr where the name does.
  const char* beside = nullptr;
};

// Where a host's own configuration names the board, and how the name is taken from it.
struct BoardNameFile {
  // From the users directory, put directly in front of it ("../../ctrl/main.ini").
  const char* path = "";
  // What in it names the board, for reasons and the help ("its name= line before any section").
  const char* where = "";
  // The name, in code page 437, from the file's text (at most kMostBoardNameFileBytes), or
  // nothing where it names none.
  std::optional<std::string> (*read)(std::string_view text) = nullptr;
};

inline constexpr std::size_t kMostBoardNameFileBytes = 1 << 20;

// The sysop's setting that shapes a name the board keeps (Mystic's "User Name Format").
enum class NameFormat { kAsTyped, kUpper, kLower, kProper };

// What a host asks its callers and the accounts it keeps, as make-users' synthetic users of the
// host are made.
struct HostCallers {
  std::int64_t sysop_level = 90;
  // The statuses its accounts take besides active, deleted and inactive.
  std::span<const HostUser::Status> more_statuses = {};
  // The city, state and country are asked for apart, not as one location text.
  bool place_apart = false;
  // The location as the board keeps it under the sysop's name format; nullptr where it keeps
  // it as typed.
  std::string (*name_format)(std::string_view location, NameFormat format) = nullptr;
  enum class Telephone {
    kNone,    // never asked for
    kFew,     // not asked for by default: a quarter give one
    kMost,    // asked for: three in four give one
    kAlways,  // asked for, and every caller gives one
  };
  Telephone telephone = Telephone::kNone;
  // The telephone as the board keeps what was typed, with its setting for the usual form on
  // (Mystic's "USA phone") or off; nullptr where it keeps it as typed.
  std::string (*telephone_kept)(std::string_view typed, bool usual_form) = nullptr;
};

struct Host {
  HostKind kind = HostKind::kNative;
  std::string_view name = {};   // as --host takes it
  std::string_view board = {};  // "a Synchronet board", for the hint of a wrong --host
  // Its files, in the order they are looked for: the first one there is read.
  std::span<const HostFile> files = {};
  // For marvol's help: "user.tab, or user.dat of 3.19 and earlier".
  std::string_view files_help = {};
  // The width of the host's field for a free location text (0: the host keeps none).
  std::size_t location_width = 0;
  // The width of its free telephone field (0: none, or not free text).
  std::size_t telephone_width = 0;
  // The bulletin form it shows a text file in (--dialect's names).
  std::string_view form = {};
  // What marvol --init writes when not told otherwise: the host's usual users directory and a
  // bulletin beside its other display files, and line 4 (the sysop's level, where the host has
  // levels).
  std::string_view usual_users_directory = {};
  std::string_view usual_bulletin = {};
  std::string_view usual_line_4 = "0";
  // The area-code table its towns get unless --area-codes says otherwise, and whether its sums
  // are exact (wide) rather than the native tally's 16 bits.
  AreaCodeTable area_codes = AreaCodeTable::kCurrent;
  bool exact_sums = true;
  // One row for every town whatever its spelling, and a region for a town typed without one
  // from the board's other callers, unless asked otherwise; the native host's bulletin stays
  // as it always was unless asked. Its reader marks a caller who named a place outside the
  // table's regions (kNamedNoRegion), which the step after the tally takes off again.
  bool merges_towns = true;
  bool keeps_last_call = true;  // --since can be asked for
  // Its texts are UTF-8, and its users' towns reach the tally so (the exports keep them; only
  // the bulletin is code page 437); false: code page 437.
  bool utf8_text = false;
  bool has_levels = true;         // false: configuration line 4 screens no one
  bool keeps_user_names = false;  // its reader takes each user's name: --exclude-user
  // True where every record is a caller, screened only by its screening field (no deleted,
  // inactive or network accounts); what a file without a user holds, for the warning.
  bool every_record_a_caller = false;
  // A run that counts nobody writes a page that says so and why, not a bulletin without a page
  // (the native host's, unless --empty-page asks).
  bool says_nobody_counted = true;
  std::string_view no_users = "holds no user";
  // Where its own configuration names the board (--board-name host), or nullptr for a host
  // whose configuration marvol does not read.
  const BoardNameFile* board_name = nullptr;
  // The command-line options only this host takes.
  std::span<const HostOption> options = {};
  // Files the reader may read besides the users file, as paths from the users directory
  // ("../mystic.dat"): inputs, which no output and no log may be.
  std::span<const char* const> more_files_read = {};
  // What its callers are asked and its accounts are (make-users).
  HostCallers callers = {};
  // Why this build cannot read the host's file, or "" when it can.
  std::string_view (*unreadable)() = nullptr;
  // The path of the host's users file in users_directory (put directly in front of its name);
  // one that is not there is a failure whose reason ends with what more_hints say.
  std::string (*find)(const Host& host, const std::string& users_directory,
                      const std::vector<MissingUsersFileHint>& more_hints) = nullptr;
  // Opens the host's users file in users_directory (put directly in front of its name) for
  // the survey, with the values given for the host's options; a file that is not there is a
  // failure.
  std::unique_ptr<UserSource> (*open)(const Host& host, const std::string& users_directory,
                                      const HostOptionValues& options) = nullptr;
};

// Every host, the native one first.
std::span<const Host* const> hosts();
const Host& host_of(HostKind kind);
// The host --host names, or nullptr.
const Host* host_named(std::string_view name);
// "native, synchronet, wwiv, enigma or mystic".
std::string host_names();

}  // namespace marvol::survey
