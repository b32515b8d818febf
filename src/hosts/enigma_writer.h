#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writing ENiGMA½'s user database, "user.sqlite3", as the board makes it: the tables user,
// user_property (one row per user and property, every value a text) and user_group_member. The
// one writer of the host's file: make-users and the tests write through it alike.
namespace marvol::survey {

// One user as the board's database keeps him: his row of user, his properties (prop_name,
// prop_value, in the order written) and the groups he is a member of.
struct EnigmaRow {
  std::int64_t id = 1;
  std::string user_name = {};  // "" for "user" and the id
  std::vector<std::pair<std::string, std::string>> properties = {};
  std::vector<std::string> groups = {};
};

// A new database at path, written in one transaction without a journal (nothing reads it
// meanwhile), and put in write-ahead-log mode, as a running board keeps it, by finish(). Without
// a journal nothing can be rolled back: a writer that goes before finish() leaves a file that is
// no database to read, for its maker to delete. Any failure is one naming path and saying what
// SQLite said; without SQLite the constructor fails so.
class EnigmaDatabaseWriter {
 public:
  explicit EnigmaDatabaseWriter(const std::string& path);
  ~EnigmaDatabaseWriter();
  EnigmaDatabaseWriter(const EnigmaDatabaseWriter&) = delete;
  EnigmaDatabaseWriter& operator=(const EnigmaDatabaseWriter&) = delete;

  // The user's row, his properties and his groups, in that order.
  void add(const EnigmaRow& row);
  // One property, of an id with or without a user's row (as a damaged board's may be).
  void add_property(std::int64_t id, std::string_view name, std::string_view value);
  void finish();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace marvol::survey
