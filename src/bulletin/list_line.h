#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tally/tally_record.h"

namespace marvol::bulletin {

// A list line: a 32-character text part (town, ", ", region, blanks), then five right-aligned
// five-character number fields separated by single blanks, in the order users, calls, messages,
// uploads, downloads. On file it is followed by CR LF, so every line takes 63 bytes.
inline constexpr std::size_t kListLineLength = 61;
inline constexpr std::size_t kListLineBytes = kListLineLength + 2;
inline constexpr std::size_t kTextPartLength = 32;
inline constexpr std::size_t kNumberFieldWidth = 5;

// The ordering text: the five number fields with the blanks between them.
inline constexpr std::size_t kOrderingTextOffset = kTextPartLength;
inline constexpr std::size_t kOrderingTextLength = kListLineLength - kTextPartLength;

// Which "@" of a town a list line shows as "?": every one (the native host's rule, for a
// bulletin whose host takes "@" for the start of a code), or none, for a bulletin whose host
// shows "@" as it is.
enum class AtSigns { kShownAsQuestionMarks, kKept };

// The list line of one tally record (without CR LF). Its text part shows every byte of the town
// text below 32, byte 127 and (by at_signs) "@" as "?", and is cut at its 32 columns when the
// town, ", " and region are longer. A count below -9999 of a 16-bit record does not fit: a
// failure naming the file and record. The counts of a wide record are shown as
// five_column_count() gives them.
std::string list_line(const survey::TallyRecord& record, std::string_view file_name,
                      std::uint64_t record_number,
                      AtSigns at_signs = AtSigns::kShownAsQuestionMarks);

// A wide count in at most five columns: as it is from -9999 to 99999, otherwise in a short form,
// its leading digits and a unit, cut (not rounded) toward zero: thousands "k", millions "M",
// then "G", "T", "P", "E", the smallest unit that leaves at most four digits ("123k" for 123456
// and 123999, "9999k", "10M") or, below zero, three ("-10k", "-999k", "-1M").
std::string five_column_count(std::int64_t count);

// The list line of a tally record taken straight from its bytes, with its CR LF, for the usual
// record: both texts end in their fields, they fit the text part together, the town text holds
// no byte shown otherwise, and no count is negative (nor, in a wide record, past 99999, which
// a line shows in a short form). It is written at out, which
// must have room for kListLineRoom bytes (the byte after the line is used as scratch). Returns
// false for any other record, with out left in no defined state; decoding it and list_line()
// then give its line or its failure (figures: docs/performance.md, "Fast paths and their figures").
inline constexpr std::size_t kListLineRoom = 2 * kTextPartLength;
bool write_usual_list_line(std::span<const char, survey::kTallyRecordLength> record, char* out,
                           AtSigns at_signs = AtSigns::kShownAsQuestionMarks);

// The reason for line n of a list file, which the file no longer holds whole.
std::string cut_short_line_reason(std::string_view file_name, std::uint64_t n);

}  // namespace marvol::bulletin
