/*
 * Takes the SQLite writer's place in a build without that library: it reports that it cannot
 * write, and throws when asked to.
 */
#include "enigma_file.h"
#include "platform/failure.h"

namespace marvol::tools {

bool enigma_writable() { return false; }

GeneratedSummary write_enigma_file(const Options& options) {
  throw Failure(options.output +
                ": this make-users was built without SQLite (Debian libsqlite3-dev), so it "
                "cannot write ENiGMA\xC2\xBD's user database");
}

}  // namespace marvol::tools
