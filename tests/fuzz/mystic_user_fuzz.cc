// Fuzzes the reading of one Mystic users.dat record, whatever its bytes: taken apart by 1.10's
// layout, then taken as the survey takes it (host_user_checks.h). The choice bits (byte 0, bits
// 2 to 7) pick one of a few other layouts, of other offsets and widths, as a later version's
// declarations give them. The record is the input after the reading rules, padded with zeros or
// cut to the layout's size, in memory of exactly that length, so that a read past it is a
// report.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host_user_checks.h"
#include "hosts/mystic.h"

namespace {

marvol::survey::MysticLayout layout_of(std::uint8_t choice) {
  marvol::survey::MysticLayout layout = marvol::survey::kMystic110Layout;
  if (choice % 3 == 1) {  // every field moved and widened, the record longer
    layout.flags = {8, 8, false};
    layout.city = {200, 255};
    layout.security = {16, 1, true};
    layout.downloads = {20, 8, true};
    layout.record_size = 1600;
  } else if (choice % 3 == 2) {  // the smallest record holding the fields, packed tight
    layout = {.record_size = 0,
              .flags = {0, 1, false},
              .city = {1, 1},
              .home_phone = {3, 1},
              .data_phone = {5, 1},
              .security = {7, 2, true},
              .last_on = {9, 4, true},
              .calls = {13, 4, true},
              .downloads = {17, 2, false},
              .uploads = {19, 4, true},
              .posts = {23, 4, true}};
    layout.record_size = 27;
  }
  return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marvol::survey;
  const marvol::fuzz::HostInput input = marvol::fuzz::host_input(data, size);
  const MysticLayout layout = layout_of(input.choice);
  auto bytes = std::make_unique<char[]>(layout.record_size);  // zeros
  input.bytes.substr(0, layout.record_size).copy(bytes.get(), layout.record_size);
  const std::string_view texts(bytes.get(), layout.record_size);
  HostRecord record;
  read_mystic_record(bytes.get(), layout, record);
  HostRecord reused = marvol::fuzz::earlier_record();
  read_mystic_record(bytes.get(), layout, reused);
  if (!marvol::fuzz::same_record(record, reused)) {
    marvol::fuzz::host_check_failed("mystic_user_fuzz",
                                    "a record read in place of another keeps some of it", texts);
  }
  marvol::fuzz::check_host_user(
      "mystic_user_fuzz", record, texts, texts, input.rules,
      TextWidths{.location = kMysticHost.location_width, .telephone = kMysticHost.telephone_width});
  return 0;
}
