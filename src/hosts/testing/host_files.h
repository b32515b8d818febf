#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hosts/enigma_database.h"
#include "hosts/enigma_writer.h"
#include "hosts/host.h"
#include "hosts/host_record.h"

// Users files of the other hosts with fields as a test gives them, broken ones too, for tests
// of the readers; a well-formed user is written by his host's encoder (HostFile::encode).
namespace marvol::survey::testing {

// A Synchronet user.tab line: the fields at their positions (synchronet_tab::k...), tabs
// between them and on to byte 999, then a line feed.
std::string synchronet_tab_line(const std::map<std::size_t, std::string>& fields);

// A Synchronet user.dat record: the texts at their offsets (synchronet_dat::k...), the rest
// byte 3, with a CR LF every 100 bytes as between the host's groups of fields.
std::string synchronet_dat_record(const std::map<std::size_t, std::string>& fields);

// The user in one line or record of file, numbered from 1, decoded by the file's decoder into a
// record of his own (the readers decode into one they reuse).
HostRecord decoded(const HostFile& file, const char* bytes, std::uint64_t number = 1);

// Every user of the ENiGMA½ database at path at once, in the order of their ids (the survey
// reads in batches).
std::vector<EnigmaUser> read_enigma_users(const std::string& path);

using survey::EnigmaRow;

// A new ENiGMA½ database at path holding users, through the host's writer (only where marvol
// is built with SQLite).
void write_enigma_database(const std::string& path, const std::vector<EnigmaRow>& users);

// The board's own connection to its database, holding a write transaction open from
// begin_write() until it goes.
class EnigmaWriter {
 public:
  explicit EnigmaWriter(const std::string& path);
  ~EnigmaWriter();
  EnigmaWriter(const EnigmaWriter&) = delete;
  EnigmaWriter& operator=(const EnigmaWriter&) = delete;

  // BEGIN IMMEDIATE, then sql, not committed.
  void begin_write(const std::string& sql);
  // sql as it stands ("BEGIN EXCLUSIVE" holds every reader off until the writer goes).
  void run(const std::string& sql);

 private:
  struct Connection;
  Connection* connection_;
};

}  // namespace marvol::survey::testing
