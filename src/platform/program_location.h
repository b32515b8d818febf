#pragma once

#include <string>
#include <string_view>

namespace marvol::platform {

// The directory that holds the running program, ending in "/", or "" when it cannot be told.
std::string program_directory();

// Where an installed file lies for the running program: a program in PREFIX/bin_directory/ finds
// it at PREFIX/relative_path, wherever PREFIX is (/usr for the package, /usr/local for a
// source install); a program anywhere else (the build tree) gets fallback.
std::string installed_file(std::string_view bin_directory, std::string_view relative_path,
                           std::string fallback);

// The example MARVOL.CFG the installation puts in the documents directory, for the help texts.
// A program in the build tree names the one in the source tree.
std::string example_configuration_path();

// Where a program's manual is, for its help text: "marvol(1)" where manual pages are installed,
// the text form beside the program ("...\\marvol.txt") where the programs are unpacked into one
// directory (the Windows zip).
std::string manual_reference(std::string_view program);

}  // namespace marvol::platform
