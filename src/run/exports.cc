/*
 * Ranks the towns of the list files once and writes that one ranking to each export target in
 * turn.
 */
#include "run/exports.h"

#include "bulletin/ranked_towns.h"

namespace marvol::run {

void write_exports(const std::vector<ExportTarget>& targets, const bulletin::ListFiles& files,
                   survey::TallyText text, const bulletin::RunFacts& run,
                   bulletin::ByteOrderMark csv_mark, const bulletin::RegionFigures* regions,
                   const std::function<void(const ExportTarget&)>& before_writing) {
  // Without targets the ranking is not built at all.
  if (targets.empty()) return;
  const bulletin::RankedTowns towns(files.tally, files.first_list, text);
  for (const ExportTarget& target : targets) {
    // Called inside the loop, so a callback that throws stops this target and those after it,
    // while earlier ones are already written.
    before_writing(target);
    switch (target.format) {
      case ExportTarget::Format::kCsv:
        bulletin::write_csv_export(target.path, towns, run, csv_mark);
        break;
      case ExportTarget::Format::kJson:
        bulletin::write_json_export(target.path, towns, run, regions);
        break;
    }
  }
}

}  // namespace marvol::run
