#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/host.h"
#include "hosts/host_record.h"
#include "hosts/host_user.h"

// Synchronet's users, in either of its two files: "user.tab" (3.20 and later: one user a line
// of 1000 bytes, 999 characters and a line feed, fields separated by tabs and found by their
// position) and "user.dat" (up to 3.19: 834-byte records of fields at fixed offsets, padded with
// byte 3). Both are code page 437. A user.tab line is read by position: a line feed before its
// end at byte 1000 is a byte of the field's text (a location given on the host's web profile
// page), shown as any control byte is. A deleted (misc bit 0) or inactive (misc bit 6) user and
// a network account (restriction letter Q or q, another board: the host upper-cases the letters
// it reads) is no caller; for them only the flags are read.
namespace marvol::survey {

inline constexpr const char* kSynchronetTabName = "user.tab";
inline constexpr const char* kSynchronetDatName = "user.dat";
inline constexpr std::size_t kSynchronetLineLength = 1000;
inline constexpr std::size_t kSynchronetRecordLength = 834;
inline constexpr std::size_t kSynchronetLocationWidth = 30;
// The telephone is 12 characters of free text by default (the host's phone format "!!!!!!!!!!!!").
inline constexpr std::size_t kSynchronetTelephoneWidth = 12;

// Positions of the fields of a user.tab line (0 = the first field).
namespace synchronet_tab {
inline constexpr std::size_t kNumber = 0;
inline constexpr std::size_t kAlias = 1;
inline constexpr std::size_t kLocation = 9;
inline constexpr std::size_t kTelephone = 11;
inline constexpr std::size_t kMisc = 16;
inline constexpr std::size_t kLastOn = 30;
inline constexpr std::size_t kLogons = 32;
inline constexpr std::size_t kPosts = 37;
inline constexpr std::size_t kUploadedBytes = 42;  // written, not read
inline constexpr std::size_t kUploadedFiles = 43;
inline constexpr std::size_t kDownloadedBytes = 44;  // written, not read
inline constexpr std::size_t kDownloadedFiles = 45;
inline constexpr std::size_t kLevel = 49;
inline constexpr std::size_t kRestrictions = 55;
inline constexpr std::size_t kFieldsRead = kRestrictions + 1;
}  // namespace synchronet_tab

// Offsets and widths of the fields of a user.dat record.
namespace synchronet_dat {
inline constexpr std::size_t kAliasOffset = 0, kAliasLength = 25;  // written, not read
inline constexpr std::size_t kLocationOffset = 276, kLocationLength = 30;
inline constexpr std::size_t kTelephoneOffset = 326, kTelephoneLength = 12;
inline constexpr std::size_t kLastOnOffset = 354, kLastOnLength = 8;
inline constexpr std::size_t kLogonsOffset = 388, kLogonsLength = 5;
inline constexpr std::size_t kPostsOffset = 418, kPostsLength = 5;
inline constexpr std::size_t kUploadsOffset = 455, kUploadsLength = 5;
inline constexpr std::size_t kDownloadsOffset = 470, kDownloadsLength = 5;
inline constexpr std::size_t kLevelOffset = 497, kLevelLength = 2;
inline constexpr std::size_t kRestrictionsOffset = 525, kRestrictionsLength = 8;
inline constexpr std::size_t kMiscOffset = 538, kMiscLength = 8;
inline constexpr char kPadding = 3;
}  // namespace synchronet_dat

inline constexpr std::uint64_t kSynchronetDeleted = 1u << 0;            // misc
inline constexpr std::uint64_t kSynchronetInactive = 1u << 6;           // misc
inline constexpr std::uint64_t kSynchronetNetwork = 1u << ('Q' - 'A');  // restrictions

// The user on line number (from 1) of user.tab, the kSynchronetLineLength bytes at line, into
// the whole of user.
void read_synchronet_line(const char* line, std::uint64_t number, HostRecord& user);

// The user in a user.dat record, the kSynchronetRecordLength bytes at record.
void read_synchronet_record(const char* record, HostRecord& user);

// User user as a line of user.tab (kSynchronetLineLength bytes at line): its fields by
// position, separated by tabs, the rest of its 999 characters tabs, then a line feed. Texts in
// code page 437, the location cut to its 30 characters; the files' byte counts are a board's
// average file (350,000 bytes) times their number.
void encode_synchronet_line(const HostUser& user, char* line);

// User user as a record of user.dat (kSynchronetRecordLength bytes at record): fields at their
// offsets, texts and numbers from the left, padded with byte 3.
void encode_synchronet_record(const HostUser& user, char* record);

// Synchronet's row of the host table.
extern const Host kSynchronetHost;

}  // namespace marvol::survey
