// Without SQLite no ENiGMA½ database can be written: the writer fails at once, saying so.
#include "hosts/enigma_writer.h"
#include "platform/failure.h"

namespace marvol::survey {

struct EnigmaDatabaseWriter::Connection {};

EnigmaDatabaseWriter::EnigmaDatabaseWriter(const std::string& path) {
  throw Failure(path +
                ": built without SQLite (Debian libsqlite3-dev), so it cannot write "
                "ENiGMA\xC2\xBD's user database");
}

EnigmaDatabaseWriter::~EnigmaDatabaseWriter() = default;

void EnigmaDatabaseWriter::add(const EnigmaRow&) {}

void EnigmaDatabaseWriter::add_property(std::int64_t, std::string_view, std::string_view) {}

void EnigmaDatabaseWriter::finish() {}

}  // namespace marvol::survey
