#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace marvol::bench {

// count 31-byte telephone fields as make-users writes them (mostly "ddd-ddd-dddd", a few
// percent in other shapes), NUL-padded, the same on every run.
std::vector<std::string> telephone_fields(std::size_t count);

// One user as the tally step receives it.
struct TallyInput {
  std::string town;
  std::string region;
  short calls;
  int downloads;
  int uploads;
  int messages;
};

// users users spread over towns towns with the skewed sizes of make-users; no town's sums
// leave 16 bits.
std::vector<TallyInput> tally_inputs(std::size_t users, std::size_t towns);

}  // namespace marvol::bench
