#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "tally/tally_record.h"

namespace marvol::bulletin {

// The sums of every town's counts.
struct TownTotals {
  std::uint64_t towns = 0;
  std::int64_t users = 0;
  std::int64_t calls = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;
  std::int64_t downloads = 0;
};

// The towns of the tally file in the order of the ranked list, with their texts whole, as the
// tally file keeps them, in UTF-8. The order is taken from the first list file's ordering texts,
// ordered as the second list file is ordered, so rank n here is rank n of the bulletin. Holds the
// ordering texts while it orders them, then four bytes a town; each town is read from the tally
// file when it is asked for.
class RankedTowns {
 public:
  // The first list file must hold one line for each tally record, as the ranked list writes it;
  // text says how the tally file's towns are written.
  RankedTowns(const std::string& tally_path, const std::string& first_list_path,
              survey::TallyText text = survey::TallyText::kCp437);

  std::uint64_t size() const { return order_.size(); }
  // The town of rank, which runs from 1 to size(), its town and region texts in UTF-8.
  survey::TallyRecord town(std::uint64_t rank) const;
  const TownTotals& totals() const { return totals_; }

 private:
  platform::RecordFile tally_;
  survey::TallyText text_;
  std::vector<std::uint32_t> order_;  // record numbers less one, in rank order
  TownTotals totals_;
};

}  // namespace marvol::bulletin
