#pragma once

#include <cstddef>

namespace marvol::platform {

// How many processors this process may run on (its affinity mask, which a sysop may narrow
// with taskset or a container's limits), at least 1.
std::size_t usable_cores();

}  // namespace marvol::platform
