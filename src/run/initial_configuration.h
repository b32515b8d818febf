#pragma once

#include <string>

#include "run/command_line.h"

namespace marvol::run {

// marvol --init: writes a new MARVOL.CFG in the current directory for the host of --host, from
// --users-dir and --bulletin or the host's usual paths, its five lines ended by CR LF; one that
// is there already (a link to nothing too) is a failure, left as it is. Returns what to show:
// the lines written, then the next steps (who should own the directory, the first run, the
// crontab line), with program the path the crontab line runs.
std::string write_initial_configuration(const Options& options, const std::string& program);

}  // namespace marvol::run
