#include "bulletin/ranked_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "bulletin/list_line.h"
#include "bulletin/ordering.h"
#include "bulletin/tally_records.h"
#include "platform/cores.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "tally/tally_file.h"
#include "tally/tally_record.h"

namespace marvol::bulletin {
namespace {

// The stack of the thread that takes the page faults of the kept lines: one system call.
constexpr std::size_t kFaultThreadStack = 64 * 1024;
// Below this many bytes of lines the thread is not started: starting one costs more than the
// faults it takes (docs/performance.md).
constexpr std::size_t kFaultThreadFrom = 1024 * 1024;

// The lines reach the file in steps of this many; each step is one write.
constexpr std::size_t kLinesPerWrite = 16 * 1024;

// Writes the kept lines to the file as they are made, in steps; on the way out of a failure the
// lines made before it are written too, as a closed file keeps what was written to it.
class LineSteps {
 public:
  LineSteps(platform::File& file, const char* lines) : file_(file), lines_(lines) {}
  ~LineSteps() {
    try {
      write_up_to(made_);
    } catch (const Failure&) {
      // Already failing: the caller's failure is the one reported.
    }
  }
  LineSteps(const LineSteps&) = delete;
  LineSteps& operator=(const LineSteps&) = delete;

  // Line made_ + 1 is complete.
  void made_one() {
    if (++made_ - written_ == kLinesPerWrite) write_up_to(made_);
  }
  void finish() { write_up_to(made_); }

 private:
  void write_up_to(std::size_t end) {
    if (end == written_) return;
    const std::size_t from = written_;
    // Counts as written even if the write fails, so that the way out does not try it again.
    written_ = end;
    file_.write_at(std::uint64_t{from} * kListLineBytes, lines_ + from * kListLineBytes,
                   (end - from) * kListLineBytes);
  }

  platform::File& file_;
  const char* lines_;
  std::size_t made_ = 0;
  std::size_t written_ = 0;
};

}  // namespace

ListFiles list_files_in(const std::string& directory) {
  return ListFiles{directory + survey::kTallyFileName, directory + kFirstListFileName,
                   directory + kSecondListFileName};
}

ListLines write_list_lines(const platform::RecordFile& tally, const std::string& first_list_path,
                           AtSigns at_signs, survey::TallyText text) {
  platform::File first(first_list_path, platform::OpenMode::kWriteEmpty, platform::Links::kRefuse);
  const std::uint64_t count = tally.record_count();
  // The usual line is made with room for a byte past it (list_line.h), which the last one
  // finds here. The lines are kept in small pages, whose faults another core takes while this
  // one reads the tally and makes them: large pages cost far more where the host of this
  // virtual machine must first give their memory back (figures: docs/performance.md, "Fast paths
  // and their figures").
  ListLines lines{platform::LargeBuffer(static_cast<std::size_t>(count) * kListLineBytes +
                                            (kListLineRoom - kListLineBytes),
                                        platform::LargeBuffer::Placement::kApart),
                  static_cast<std::size_t>(count)};
  char* const all = lines.bytes.data();
  platform::Thread faults;
  if (platform::usable_cores() > 1 && lines.bytes.size() >= kFaultThreadFrom) {
    faults = platform::Thread::start(kFaultThreadStack,
                                     [&buffer = lines.bytes] { buffer.back_with_memory(); });
  }
  LineSteps steps(first, all);
  // The line of the usual record is made from its bytes where it is kept (list_line.h gives the
  // figure); any other record's line, or its failure, comes from decoding it whole.
  for_each_tally_record_bytes(tally, [&](std::span<const char, survey::kTallyRecordLength> bytes,
                                         std::uint64_t record_number) {
    char* const line = all + static_cast<std::size_t>(record_number - 1) * kListLineBytes;
    // A UTF-8 town beyond ASCII is shown in code page 437.
    const bool converted =
        text == survey::TallyText::kUtf8 &&
        std::any_of(bytes.begin() + survey::kTownFieldOffset,
                    bytes.begin() + survey::kTownFieldOffset + survey::kTownFieldLength,
                    [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
    if (converted || !write_usual_list_line(bytes, line, at_signs)) {
      survey::TallyRecord record = survey::decode_tally_record(bytes, tally.path(), record_number);
      if (converted) record.town = survey::cp437_town(record.town, text);
      const std::string made = list_line(record, tally.path(), record_number, at_signs);
      std::memcpy(line, made.data(), kListLineLength);
      line[kListLineLength] = '\r';
      line[kListLineLength + 1] = '\n';
    }
    steps.made_one();
  });
  steps.finish();
  faults.join();
  first.close();
  return lines;
}

void write_list_lines(const std::string& tally_path, const std::string& first_list_path) {
  // The tally file is only read here.
  write_list_lines(open_tally_file(tally_path), first_list_path);
}

void build_ranked_list(const ListFiles& files, AtSigns at_signs, survey::TallyText text) {
  const platform::RecordFile tally = open_tally_file(files.tally);
  const ListLines lines = write_list_lines(tally, files.first_list, at_signs, text);
  write_ordered_lines(lines, files.first_list, files.second_list, &tally);
}

void build_ranked_list(AtSigns at_signs, survey::TallyText text) {
  build_ranked_list(list_files_in(""), at_signs, text);
}

}  // namespace marvol::bulletin
