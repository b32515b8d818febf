// Fuzzes the reading of one WWIV user.lst record, whatever its bytes: taken apart, then taken as
// the survey takes it (host_user_checks.h). The record is the input after the reading rules,
// padded with zeros or cut to its 1024 bytes, in memory of exactly that length, so that a read
// past it is a report.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host_user_checks.h"
#include "hosts/wwiv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvol::survey;
  const marvol::fuzz::HostInput input = marvol::fuzz::host_input(data, size);
  auto bytes = std::make_unique<char[]>(kWwivRecordLength);  // zeros
  input.bytes.substr(0, kWwivRecordLength).copy(bytes.get(), kWwivRecordLength);
  const std::string_view texts(bytes.get(), kWwivRecordLength);
  HostRecord record;
  read_wwiv_record(bytes.get(), record);
  HostRecord reused = marvol::fuzz::earlier_record();
  read_wwiv_record(bytes.get(), reused);
  if (!marvol::fuzz::same_record(record, reused)) {
    marvol::fuzz::host_check_failed("wwiv_user_fuzz",
                                    "a record read in place of another keeps some of it", texts);
  }
  // A WWIV location is a city and a state field, never a free text.
  marvol::fuzz::check_host_user("wwiv_user_fuzz", record, texts, texts, input.rules,
                                {.telephone = marvol::survey::wwiv::kTelephoneLength - 1});
  return 0;
}
