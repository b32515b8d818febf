#pragma once

#include <string>

#include "hosts/host.h"

namespace marvol::survey {

// The path of the host's own configuration that names the board (host.board_name, which must be
// set), from the users directory.
std::string board_name_path(const Host& host, const std::string& users_directory);

// The board's name as the host's own configuration gives it, in code page 437. The file is read
// as the users file is (a link followed only where it is the running user's or root's); one
// that is not there, cannot be read or names no board is a failure naming it and what in it was
// looked for.
std::string read_board_name(const Host& host, const std::string& users_directory);

}  // namespace marvol::survey
