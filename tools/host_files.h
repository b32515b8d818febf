#pragma once

#include "generator.h"
#include "host_users.h"
#include "hosts/host.h"
#include "options.h"

namespace marvol::tools {

// The file of options.host that make-users writes: the host's first, or with --user-dat its
// older user.dat.
const survey::HostFile& written_file(const Options& options);

// Writes ENiGMA½'s user database to options.output through the host's writer
// (hosts/enigma_writer.h). An existing file is replaced only with options.force; after a
// failure no file is left.
GeneratedSummary write_enigma_file(const Options& options);

// Writes the file of options.host to options.output, as write_users_file() writes the native
// one: a file of records through the host's encoder (after its leading records, all zero
// bytes), ENiGMA½'s database through write_enigma_file().
GeneratedSummary write_host_file(const Options& options);

}  // namespace marvol::tools
