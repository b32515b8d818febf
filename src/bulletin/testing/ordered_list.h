#pragma once

#include <optional>
#include <string>

// The ordering of a list file read back from disk, for the tests and the benchmark: the run
// orders the lines it kept in memory (write_ordered_lines()).
namespace marvol::bulletin::testing {

// Reads every line of the first list file and writes them to the second as write_ordered_lines()
// does, ranked by the tally file's exact counts where one is given. Holds the lines in memory
// while it orders them: about 80 bytes a line.
void write_ordered_list(const std::string& first_list_path, const std::string& second_list_path,
                        const std::optional<std::string>& tally_path = std::nullopt);

}  // namespace marvol::bulletin::testing
