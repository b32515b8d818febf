// Without SQLite no ENiGMA½ database can be opened: the tests that need one skip where
// survey::enigma_readable() is false, and these fail loudly should one call them all the same.
#include <string>

#include "hosts/testing/host_files.h"
#include "platform/failure.h"

namespace marvol::survey::testing {

struct EnigmaWriter::Connection {};

EnigmaWriter::EnigmaWriter(const std::string& path) : connection_(nullptr) {
  throw Failure(path + ": built without SQLite, no ENiGMA½ database can be opened");
}

EnigmaWriter::~EnigmaWriter() = default;

void EnigmaWriter::begin_write(const std::string&) {}

void EnigmaWriter::run(const std::string&) {}

}  // namespace marvol::survey::testing
