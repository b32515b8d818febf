#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hosts/enigma_database.h"
#include "hosts/host_record.h"
#include "hosts/user_source.h"
#include "places/place_text.h"
#include "platform/record_file.h"

// The users files of the hosts other than the native one, behind the survey's UserSource.
namespace marvol::survey {

// A file of fixed-length lines or records, each taken apart by a host's decoder. The file must
// hold whole records (after a number of leading ones that hold no user): one that ends inside
// a record was cut short, or is being written, and is a failure naming that record. A file its
// host locks while it uses it (WWIV's) is read under a shared lock, held while the source lives.
class RecordSource final : public UserSource {
 public:
  // The file at path, of file's layout; widths are the host's free text fields'.
  // layout_owner keeps file.layout while the source lives, where the opening found it.
  RecordSource(std::string path, const HostFile& file, const TextWidths& widths,
               std::shared_ptr<const void> layout_owner = nullptr);

  std::size_t space_for(std::size_t count) const override { return count * layout_.record_length; }
  std::size_t read(std::uint64_t first, std::size_t count, const ReadingRules& rules, char* space,
                   SourceUser* users) const override;
  std::string reason_for(std::uint64_t n) const override;

 private:
  HostFile layout_;
  std::shared_ptr<const void> layout_owner_;
  TextWidths widths_;
  std::optional<platform::RecordFile> file_;
};

// ENiGMA½'s database, held in one read transaction while the source lives and read in batches
// of users by id (EnigmaDatabase), on the readers' threads in turn; each user's location is
// read by the location rule in code page 437, and his town kept in the reader's space as the
// board holds it, in UTF-8 (the tally's texts are then UTF-8: Host::utf8_text).
class EnigmaSource final : public UserSource {
 public:
  // The members of excluded_group, where one is given, are screened (--exclude-group).
  explicit EnigmaSource(std::string path, const std::string& excluded_group = {});

  bool has_levels() const override { return false; }
  std::size_t space_for(std::size_t count) const override { return count * kLongestTown; }
  std::size_t read(std::uint64_t first, std::size_t count, const ReadingRules& rules, char* space,
                   SourceUser* users) const override;
  std::string reason_for(std::uint64_t n) const override;

 private:
  std::optional<EnigmaDatabase> database_;
  // The ids screened: the group's, then (once a read gives the names) --exclude-user's, in
  // order.
  mutable std::vector<std::int64_t> excluded_ids_;
  mutable std::once_flag names_taken_;
};

}  // namespace marvol::survey
