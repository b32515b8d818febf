/*
 * Derives the paths of installed files and manuals from where the running program lies, so an
 * installation works under whatever prefix it is put. The build can set the binary directory and
 * the example's paths through the macros; the values here apply otherwise.
 */
#include "platform/program_location.h"

#ifndef MARVOL_INSTALL_BINDIR
#define MARVOL_INSTALL_BINDIR "bin"
#endif
#ifndef MARVOL_EXAMPLE_CONFIGURATION
#define MARVOL_EXAMPLE_CONFIGURATION "share/doc/marvol/MARVOL.CFG"
#endif
#ifndef MARVOL_EXAMPLE_CONFIGURATION_FALLBACK
#define MARVOL_EXAMPLE_CONFIGURATION_FALLBACK "/usr/local/share/doc/marvol/MARVOL.CFG"
#endif

namespace marvol::platform {

std::string installed_file(std::string_view bin_directory, std::string_view relative_path,
                           std::string fallback) {
  const std::string directory = program_directory();
  // Installed into the top of its directory (a Windows zip): the file lies beside the program.
  if (bin_directory == "." && !directory.empty()) return directory + std::string(relative_path);
  const std::string bin = "/" + std::string(bin_directory) + "/";
  // An unknown directory is empty and so ends up here too.
  if (!directory.ends_with(bin)) return fallback;
  // For "bin", "/usr/bin/" has 9 characters and "/bin/" 5: keeping 9 - 5 + 1 leaves "/usr/", with
  // its slash.
  return directory.substr(0, directory.size() - bin.size() + 1) + std::string(relative_path);
}

std::string manual_reference(std::string_view program) {
  const std::string directory = program_directory();
  if (std::string_view(MARVOL_INSTALL_BINDIR) == "." && !directory.empty()) {
    return directory + std::string(program) + ".txt";
  }
  return std::string(program) + "(1)";
}

std::string example_configuration_path() {
  return installed_file(MARVOL_INSTALL_BINDIR, MARVOL_EXAMPLE_CONFIGURATION,
                        MARVOL_EXAMPLE_CONFIGURATION_FALLBACK);
}

}  // namespace marvol::platform
