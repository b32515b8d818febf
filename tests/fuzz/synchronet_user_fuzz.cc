// Fuzzes the reading of one Synchronet user: a user.tab line or a user.dat record, whatever its
// bytes, taken apart and then taken as the survey takes it (host_user_checks.h). Bit 2 of the
// first byte chooses user.dat; bits 3 to 7 the line's number less one, which user.tab's first
// field must give. The line or record is the rest, padded as the host pads it (tabs, then a line
// feed; byte 3) or cut to its length, and held in memory of exactly that length, so that a read
// past it is a report.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host_user_checks.h"
#include "hosts/synchronet.h"

namespace {

using marvol::survey::HostRecord;

std::unique_ptr<char[]> padded(std::string_view bytes, std::size_t length, char padding,
                               char last) {
  auto copy = std::make_unique<char[]>(length);
  std::string text(bytes.substr(0, length));
  if (text.size() < length) {
    text.resize(length - 1, padding);
    text += last;
  }
  text.copy(copy.get(), length);
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvol::survey;
  const marvol::fuzz::HostInput input = marvol::fuzz::host_input(data, size);
  HostRecord record;
  HostRecord reused = marvol::fuzz::earlier_record();
  std::size_t length = 0;
  std::unique_ptr<char[]> bytes;
  if (input.choice & 1) {
    length = kSynchronetRecordLength;
    bytes = padded(input.bytes, length, synchronet_dat::kPadding, synchronet_dat::kPadding);
    read_synchronet_record(bytes.get(), record);
    read_synchronet_record(bytes.get(), reused);
  } else {
    length = kSynchronetLineLength;
    bytes = padded(input.bytes, length, '\t', '\n');
    const std::uint64_t number = 1 + (input.choice >> 1);
    read_synchronet_line(bytes.get(), number, record);
    read_synchronet_line(bytes.get(), number, reused);
  }
  const std::string_view texts(bytes.get(), length);
  if (!marvol::fuzz::same_record(record, reused)) {
    marvol::fuzz::host_check_failed("synchronet_user_fuzz",
                                    "a record read in place of another keeps some of it", texts);
  }
  marvol::fuzz::check_host_user(
      "synchronet_user_fuzz", record, texts, texts, input.rules,
      {.location = kSynchronetLocationWidth, .telephone = kSynchronetTelephoneWidth});
  return 0;
}
