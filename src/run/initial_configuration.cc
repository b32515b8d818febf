#include "run/initial_configuration.h"

#include <filesystem>
#include <system_error>

#include "hosts/host.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "run/configuration.h"

namespace marvol::run {
namespace {

// A users directory as line 2 needs it: ending in a separator, since the file's name is put
// directly after it.
std::string with_separator(std::string directory) {
  if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory += '/';
  return directory;
}

// A text put in a shell command line as one word.
std::string shell_word(const std::string& text) {
  if (text.find_first_not_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") ==
      std::string::npos) {
    return text;
  }
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string write_initial_configuration(const Options& options, const std::string& program) {
  const survey::Host& host = survey::host_of(options.host.value_or(survey::HostKind::kNative));
  const std::string users_directory =
      with_separator(options.users_directory.value_or(std::string(host.usual_users_directory)));
  const std::string bulletin = options.bulletin.value_or(std::string(host.usual_bulletin));
  const std::string path = kConfigurationFileName;
  if (platform::path_kind(path) != platform::PathKind::kMissing ||
      platform::dangling_link_target(path)) {
    throw Failure(path + ": is there already in " + current_directory() +
                  "; marvol --init never replaces one (edit it, or move it away first)");
  }
  const std::string host_option =
      host.kind == survey::HostKind::kNative ? "" : " --host " + std::string(host.name);
  const std::string lines[] = {
      "marvol settings for" + host_option + " (lines 1 and 5 are not read)", users_directory,
      bulletin, std::string(host.usual_line_4), "end"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // Created anew: a file that appeared since the look above is a failure, never replaced.
  platform::File file(path, platform::OpenMode::kWriteNew);
  file.write_at(0, text.data(), text.size());
  file.sync();
  file.close();

  const std::string here = current_directory();
  const std::optional<std::string> owner =
      platform::owner_name(users_directory.empty() ? "." : users_directory);
  const std::string account = owner.value_or("ACCOUNT");
  const std::string log = here + "/marvol.log";
  std::string shown = "Wrote " + here + "/" + path + " (five lines ended by CR LF):\n" +
                      "  line 2, the users directory: " + platform::printable(users_directory) +
                      "\n" + "  line 3, the bulletin: " + platform::printable(bulletin) + "\n" +
                      "  line 4, the level left out: " + std::string(host.usual_line_4) + "\n" +
                      "Next steps:\n";
  shown += "  1. Give this directory to the account the board runs as" +
           std::string(owner ? ", which owns " + platform::printable(users_directory)
                             : " (ACCOUNT: the owner of the users directory, not there yet)") +
           ":\n       chown -R " + shell_word(account) + " " + shell_word(here) + "\n";
  shown += "  2. Run it once by hand as that account:\n       runuser -u " + shell_word(account) +
           " -- sh -c " +
           shell_word("cd " + shell_word(here) + " && " + shell_word(program) + host_option) + "\n";
  // The map goes beside the bulletin, where the host shows files; the host is named even when
  // it is the native one, so the line says what it reads.
  const std::size_t directory_end = bulletin.find_last_of("/\\");
  const std::string map =
      directory_end == std::string::npos ? "MAP" : bulletin.substr(0, directory_end + 1) + "MAP";
  shown += "  3. Then every night, in that account's crontab (crontab -e):\n       30 4 * * * cd " +
           shell_word(here) + " && " + shell_word(program) + " --host " + std::string(host.name) +
           " --quiet --log " + shell_word(log) + " --map " + shell_word(map) + "\n";
  return shown;
}

}  // namespace marvol::run
