// Another host's users file under the native name is recognised, and a native file that comes
// close to one of them is not.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "hosts/other_hosts_file.h"
#include "hosts/synchronet.h"
#include "hosts/wwiv.h"

namespace marvol::survey {
namespace {

HostUser user_number(std::uint64_t number) {
  HostUser user;
  user.number = number;
  user.alias = "Caller" + std::to_string(number);
  user.location = "Gulfport, MS";
  user.city = "Gulfport";
  user.state = "MS";
  user.country = "USA";
  user.telephone = "228-555-0100";
  user.level = 20;
  user.calls = 40;
  user.last_call = 1'796'075'107;
  return user;
}

// A file of count users, each record made by encode, after leading records of zeros.
std::string file_of(std::size_t record_length, std::size_t leading, std::size_t count,
                    void (*encode)(const HostUser&, char*)) {
  std::string bytes(leading * record_length, '\0');
  for (std::size_t n = 1; n <= count; ++n) {
    std::string record(record_length, '\0');
    encode(user_number(n), record.data());
    bytes += record;
  }
  return bytes;
}

std::string wwiv_file(std::size_t count) {
  return file_of(kWwivRecordLength, 1, count, encode_wwiv_record);
}

// Native records: a town and a telephone at the native offsets, zeros elsewhere.
std::string native_file(std::size_t count) {
  std::string bytes(count * 1024, '\0');
  for (std::size_t n = 0; n < count; ++n) {
    bytes.replace(n * 1024 + 220, 8, "Gulfport");
    bytes.replace(n * 1024 + 324, 12, "228-555-0100");
  }
  return bytes;
}

struct FileCase {
  const char* name;
  std::function<std::string()> bytes;
  std::optional<std::string> host;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class OtherHostsFileCase : public ::testing::TestWithParam<FileCase> {};

TEST_P(OtherHostsFileCase, IsRecognisedOnlyWhenUnmistakable) {
  const FileCase& c = GetParam();
  const std::string bytes = c.bytes();
  const std::optional<OtherHostsFile> other =
      other_hosts_file(std::string_view(bytes).substr(0, kOtherHostsFileHead), bytes.size());
  if (c.host) {
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->host, *c.host);
  } else {
    EXPECT_FALSE(other.has_value()) << other->file;
  }
}

const FileCase kFileCases[] = {
    {"SynchronetTab", [] { return file_of(kSynchronetLineLength, 0, 3, encode_synchronet_line); },
     "synchronet"},
    {"SynchronetDat",
     [] { return file_of(kSynchronetRecordLength, 0, 3, encode_synchronet_record); }, "synchronet"},
    {"SynchronetDatOfOneUser",
     [] { return file_of(kSynchronetRecordLength, 0, 1, encode_synchronet_record); }, "synchronet"},
    {"WwivUserLst", [] { return wwiv_file(12); }, "wwiv"},
    {"WwivWithBlankRecords",
     [] {
       std::string bytes = wwiv_file(4);
       std::fill_n(bytes.begin() + 1024, 2048, '\0');  // users 1 and 2 never filled in
       return bytes;
     },
     "wwiv"},
    {"NativeRecords", [] { return native_file(12); }, std::nullopt},
    // 125 native records are 128,000 bytes, a multiple of user.tab's 1000.
    {"NativeOfALengthOfWholeLines", [] { return native_file(125); }, std::nullopt},
    {"NativeWithALineFeedAtByte999",
     [] {
       std::string bytes = native_file(125);
       bytes[999] = '\n';
       bytes.replace(0, 3, "12\t");
       return bytes;
     },
     std::nullopt},
    {"EmptyFile", [] { return std::string(); }, std::nullopt},
    // A user.dat of a few ETX bytes less is not taken for one.
    {"FewPaddingBytes",
     [] {
       std::string bytes = file_of(kSynchronetRecordLength, 0, 1, encode_synchronet_record);
       std::replace(bytes.begin(), bytes.begin() + 276, '\x03', ' ');
       std::replace(bytes.begin() + 560, bytes.end(), '\x03', ' ');
       return bytes;
     },
     std::nullopt},
    // A last call that is not WWIV's "MM/DD/YY" makes it no WWIV record.
    {"WwivShapeWithAnotherDate",
     [] {
       std::string bytes = wwiv_file(3);
       for (std::size_t n = 1; n <= 3; ++n) bytes.replace(n * 1024 + 174, 8, "11-30-26");
       return bytes;
     },
     std::nullopt},
    {"WwivShapeWithoutAnyDate",
     [] {
       std::string bytes = wwiv_file(3);
       for (std::size_t n = 1; n <= 3; ++n) bytes.replace(n * 1024 + 174, 8, 8, '\0');
       return bytes;
     },
     std::nullopt},
    {"WwivShapeWithAControlByteInATown",
     [] {
       std::string bytes = wwiv_file(3);
       bytes[2 * 1024 + 116] = '\x1b';
       return bytes;
     },
     std::nullopt},
    {"WwivShapeOfOneRecordOnly", [] { return wwiv_file(0); }, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Files, OtherHostsFileCase, ::testing::ValuesIn(kFileCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace marvol::survey
