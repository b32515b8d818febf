#pragma once

#include <functional>
#include <string>

#include "generator.h"
#include "hosts/host_user.h"
#include "options.h"

namespace marvol::tools {

// One user of a host of today, before it is written in the host's own form.
using survey::HostUser;

using HostUserSink = std::function<void(const HostUser&)>;

// Makes options.users users of options.host, deterministic from options.seed and options.now,
// and hands each to sink in file order. The towns and their sizes are chosen as for the native
// host; the location texts, statuses, levels, figures and last calls are the host's: a share
// of deleted, inactive and network accounts, figures up to what the host's fields hold (some
// far past 32767), last calls over the three years before options.now.
GeneratedSummary generate_host_users(const Options& options, const HostUserSink& sink);

// What the users written are, after "wrote N users ... to FILE: ": "1852 callers marvol counts,
// 60 at the excluded level 0, 30 deleted, ...".
std::string kinds_text(const GeneratedSummary::Kinds& kinds, const Options& options);

}  // namespace marvol::tools
