#include "bulletin/pages.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/list_line.h"
#include "bulletin/output_directory.h"
#include "bulletin/page_lines.h"
#include "bulletin/ranked_list.h"
#include "platform/failure.h"
#include "platform/line_reader.h"
#include "platform/text_writer.h"

namespace marvol::bulletin {
namespace {

// The rows of the towns' bulletin: the lines of the second list file, each taken where it was
// read when it is a list line as the ranked list writes it.
class ListFileRows {
 public:
  ListFileRows(platform::LineReader& list, std::uint64_t line_count)
      : list_(list), line_count_(line_count) {}

  std::string_view next(std::uint64_t rank) {
    if (const std::optional<std::string_view> plain = list_.next_plain_line(kListLineLength)) {
      return *plain;
    }
    if (list_.next_line(line_)) return line_;
    throw Failure(list_.path() + " line " + std::to_string(rank) + ": the file ends before its " +
                  std::to_string(line_count_) + " lines have been read");
  }

 private:
  platform::LineReader& list_;
  std::uint64_t line_count_;
  // A list line read the long way; its storage serves every such row.
  std::string line_;
};

// Rows made in memory.
class GivenRows {
 public:
  explicit GivenRows(const std::vector<std::string>& lines) : lines_(lines) {}
  std::string_view next(std::uint64_t rank) { return lines_[rank - 1]; }

 private:
  const std::vector<std::string>& lines_;
};

template <class Rows>
class PageWriter {
 public:
  PageWriter(platform::ReplacingTextWriter& bulletin, Rows& rows, std::uint64_t line_count,
             Dialect dialect, const PageTexts& texts)
      : bulletin_(bulletin),
        rows_(rows),
        line_count_(line_count),
        lines_(dialect, texts.board_name),
        texts_(texts),
        title_bar_(lines_.title_bar()),
        column_heading_line_(lines_.column_heading_line()) {}
  // A bulletin of another list: its own title and the heading of its first column.
  PageWriter(platform::ReplacingTextWriter& bulletin, Rows& rows, std::uint64_t line_count,
             Dialect dialect, std::string_view title, std::string_view first_column,
             const PageTexts& texts)
      : bulletin_(bulletin),
        rows_(rows),
        line_count_(line_count),
        lines_(dialect, texts.board_name),
        texts_(texts),
        title_bar_(lines_.title_bar_of(title)),
        column_heading_line_(lines_.column_heading_line_of(first_column)) {}

  // Returns the number of pages written.
  std::uint64_t write_all() {
    if (line_count_ == 0 && !texts_.no_rows.empty()) {
      write_page(0, true);
      write_stamp();
      return 1;
    }
    const std::uint64_t page_count = (line_count_ + kRowsPerPage - 1) / kRowsPerPage;
    for (std::uint64_t page = 1; page <= page_count; ++page) {
      const std::uint64_t rows = page * kRowsPerPage < line_count_
                                     ? kRowsPerPage
                                     : line_count_ - (page - 1) * kRowsPerPage;
      write_page(rows, page == 1);
      if (page != page_count) {
        write_line(lines_.first_page_break_line(), Shows::kNothing);
        write_line(lines_.second_page_break_line(), Shows::kNothing);
      }
    }
    if (page_count != 0) write_stamp();
    return page_count;
  }

 private:
  // What a line shows: a line that shows nothing may stand where the host's prompt covers it.
  enum class Shows { kSomething, kNothing };

  // Blank lines up to the next line that the host's page prompt leaves in view.
  void keep_clear_of_prompt() {
    while (lines_.codes().covered_by_prompt(lines_written_ + 1)) {
      bulletin_.write_line("");
      ++lines_written_;
    }
  }

  void write_line(std::string_view line, Shows shows = Shows::kSomething) {
    if (shows == Shows::kSomething) keep_clear_of_prompt();
    bulletin_.write_line(line);
    ++lines_written_;
  }

  void write_stamp() {
    if (!texts_.stamp.empty()) write_line(lines_.stamp_line(texts_.stamp));
  }

  void write_page(std::uint64_t rows, bool first_page) {
    const std::vector<std::string> top = lines_.page_top(first_page, title_bar_);
    for (std::size_t line = 0; line < top.size(); ++line) {
      // A header line of its own past the first page is only a colour and a clear.
      write_line(top[line],
                 !first_page && line + 1 < top.size() ? Shows::kNothing : Shows::kSomething);
    }
    write_line(column_heading_line_);
    if (rows == 0) {
      for (const std::string& text : texts_.no_rows) write_line(lines_.message_line(text));
    }
    for (std::uint64_t row = 0; row < rows; ++row) {
      ++rank_;
      const std::string_view line = rows_.next(rank_);
      keep_clear_of_prompt();
      bulletin_.write_in_place(lines_.row_line_room(), [this, line](char* at) {
        return lines_.write_row_line(at, rank_, line);
      });
      ++lines_written_;
    }
    write_line(lines_.bottom_border());
    write_line(lines_.credit_bar());
  }

  platform::ReplacingTextWriter& bulletin_;
  Rows& rows_;
  std::uint64_t line_count_;
  const PageLines lines_;
  const PageTexts texts_;
  const std::string title_bar_;
  const std::string column_heading_line_;
  std::uint64_t rank_ = 0;
  std::uint64_t lines_written_ = 0;
};

}  // namespace

BulletinSummary write_bulletin_file(const std::string& bulletin_path,
                                    const std::string& second_list_path, std::uint64_t row_limit,
                                    Dialect dialect, const PageTexts& texts) {
  require_directory_of(bulletin_path);
  platform::ReplacingTextWriter bulletin(bulletin_path);
  platform::LineReader list(second_list_path, platform::Links::kRefuse);
  // Surplus bytes after the last whole line are never read, nor lines past the limit.
  const std::uint64_t line_count = std::min(list.length() / kListLineBytes, row_limit);
  BulletinSummary summary;
  summary.rows = line_count;
  ListFileRows rows(list, line_count);
  summary.pages = PageWriter<ListFileRows>(bulletin, rows, line_count, dialect, texts).write_all();
  list.close();
  bulletin.commit();
  return summary;
}

BulletinSummary write_bulletin(const std::string& bulletin_path, Dialect dialect,
                               std::uint64_t row_limit, const PageTexts& texts) {
  return write_bulletin_file(bulletin_path, kSecondListFileName, row_limit, dialect, texts);
}

BulletinSummary write_bulletin_of_lines(const std::string& path,
                                        const std::vector<std::string>& lines, Dialect dialect,
                                        std::string_view title, std::string_view first_column,
                                        const PageTexts& texts) {
  require_directory_of(path);
  platform::ReplacingTextWriter bulletin(path);
  GivenRows rows(lines);
  BulletinSummary summary;
  summary.rows = lines.size();
  summary.pages =
      PageWriter<GivenRows>(bulletin, rows, lines.size(), dialect, title, first_column, texts)
          .write_all();
  bulletin.commit();
  return summary;
}

}  // namespace marvol::bulletin
