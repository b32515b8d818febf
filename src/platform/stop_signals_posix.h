#pragma once

// For the other POSIX parts of the platform layer only.

namespace marvol::platform {

// Waits until the descriptor has something to read (true) or, while a StopSignals lives, a stop
// request has come (false). A request that comes just before the wait ends it all the same.
bool wait_readable_unless_stopped(int fd);

}  // namespace marvol::platform
