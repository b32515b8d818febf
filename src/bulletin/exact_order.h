#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/record_file.h"

namespace marvol::bulletin {

// Whether the records of the tally file are wide ones; the tally writes one kind in a file, so
// its first record says so for all. An empty file holds none.
bool holds_wide_records(const platform::RecordFile& tally);

// A first list file of lines lines, which must hold one line for each record of tally: a failure
// naming both files otherwise.
void require_line_per_record(const std::string& first_list_path, std::uint64_t lines,
                             const platform::RecordFile& tally);

// The order of the ranked list for wide records, whose list lines may show a count in a short
// form ("123k" for 123456 and for 123999) that its text cannot order: the record numbers less
// one, largest first by users, then calls, messages, uploads and downloads, each by its exact
// value; records with equal counts keep their order. Holds 40 bytes a record while it orders.
std::vector<std::uint32_t> exact_count_order(const platform::RecordFile& tally);

}  // namespace marvol::bulletin
