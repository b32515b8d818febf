#pragma once

#include <functional>
#include <vector>

#include "bulletin/export_csv.h"
#include "bulletin/export_json.h"
#include "bulletin/ranked_list.h"
#include "run/command_line.h"

namespace marvol::run {

// Writes the whole ranked list of the list files to every export target, in the order given,
// each in its format, every CSV file with or without the byte-order mark, every JSON file with
// the figures per region where they are given; before_writing(target) is called just before
// each is written. text says how the tally file's towns are written.
void write_exports(const std::vector<ExportTarget>& targets, const bulletin::ListFiles& files,
                   survey::TallyText text, const bulletin::RunFacts& run,
                   bulletin::ByteOrderMark csv_mark, const bulletin::RegionFigures* regions,
                   const std::function<void(const ExportTarget&)>& before_writing);

}  // namespace marvol::run
