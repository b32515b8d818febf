#pragma once

#include "hosts/enigma_database.h"
#include "hosts/host.h"

namespace marvol::survey {

// ENiGMA½'s row of the host table: its database, read where this marvol has SQLite.
extern const Host kEnigmaHost;

}  // namespace marvol::survey
