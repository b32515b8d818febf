// Inputs and outputs kept apart: no output replaces a file the run reads or works in, or another
// output, by whatever name or link; run as root, nothing another account may change chooses what
// root reads or writes.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

// Runs marvol in scratch directories arranged so that an output would land on an input, or so that
// another account could steer a run by root. The parameterised suites share one path: a case
// struct describes the trap, the test body lays out a board, sets the trap, takes a snapshot, runs
// the program, then expects one reason line and an unchanged snapshot. Tests that need a second
// account skip themselves unless run as root. The single tests at the end look at what failed runs
// leave behind and at runs under the host's account.
constexpr const char* kOldBulletin = "an earlier bulletin\r\n";
// give_to_host uses this number as both user and group. It must belong to the account named
// nobody, because later tests start marvol with runuser -u nobody and expected reasons spell out
// uid 65534 (nobody).
constexpr uid_t kHostAccount = 65534;  // nobody, the host's usual account

const UserFields kOakdale{.city = "Oakdale", .telephone = "919-555-0100"};

// Every entry under directory, by its path there: a file's bytes, a link's target, "<dir>".
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  // A sorted map makes two snapshots comparable whatever order the directory is walked in. Owners,
  // modes and times are not recorded, so a change to those alone would go unseen.
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(directory); it != fs::end(it); ++it) {
    // The name is worked out from the text of the path. fs::relative would resolve links first and
    // file a link under its target's name.
    const std::string name = it->path().lexically_relative(directory).string();
    // The link test has to come first, because is_directory and read_file both follow links: a
    // link to USERS.DAT would be recorded as that file's bytes, and a dangling link has nothing to
    // read.
    if (it->is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      entries[name] = "<dir>";
    } else {
      entries[name] = read_file(it->path());
    }
  }
  return entries;
}

// A refusal has one shape for all the tests here: exit status 1, the fixed error text on standard
// output, and a single line on standard error that contains reason_part.
void expect_refused(const RunResult& run, const std::string& reason_part) {
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_TRUE(run.err.starts_with("marvol: ")) << run.err;
  // The first line end must also be the last character: "marvol: x\n" has 10 characters and its
  // line end at index 9. Empty text would pass here, as both sides become npos, but the prefix
  // check above fails it.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one reason line: " << run.err;
  EXPECT_NE(run.err.find(reason_part), std::string::npos) << run.err;
}

// One way of pointing an output at something it must not replace. The strings in links go straight
// to create_symlink, so a relative target is resolved from the scratch directory.
struct OutputOntoInput {
  // Becomes part of the test's name through the generator passed to INSTANTIATE_TEST_SUITE_P, so
  // it must be unique in its suite and made of letters and digits.
  const char* name;
  const char* bulletin_base_name;  // MARVOL.CFG line 3
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> links;  // name, target
  const char* reason_part;
  // Has a default so that cases without earlier files can leave it out.
  std::vector<std::string> earlier_outputs = {};  // files there from an earlier run
};

class OutputOntoInputTest : public testing::TestWithParam<OutputOntoInput> {};

TEST_P(OutputOntoInputTest, IsRefusedBeforeAnyFileIsTouched) {
  const OutputOntoInput& c = GetParam();
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", c.bulletin_base_name, "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale, kOakdale}));
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  // A link may be made before its target exists, so the links can precede the earlier outputs they
  // lead to.
  for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
  for (const std::string& name : c.earlier_outputs) write_file(dir / name, "earlier\r\n");
  // Taken once the whole layout is in place, so that a lock file, work file or half-written output
  // left by the refused run shows up as an extra entry.
  const auto before = snapshot(dir.path());

  const RunResult run = run_program(marvol_program(), c.args, dir.path());

  expect_refused(run, c.reason_part);
  EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Links, OutputOntoInputTest,
    testing::Values(
        OutputOntoInput{"ExportOntoTheBulletin",
                        "TOWNS",
                        {"--export", "towns.csv"},
                        {{"towns.csv", "TOWNS.BBS"}},
                        "--export towns.csv: names the bulletin of MARVOL.CFG line 3 (TOWNS.BBS); "
                        "each output needs a file of its own"},
        OutputOntoInput{"ExportOntoTheUsersFile",
                        "TOWNS",
                        {"--export", "users.csv"},
                        {{"users.csv", "USERS.DAT"}},
                        "--export users.csv: names the users file (USERS.DAT); an output never "
                        "replaces a file the run reads or works in"},
        OutputOntoInput{"MapOntoTheUsersFile",
                        "TOWNS",
                        {"--map", "M"},
                        {{"M.BBS", "USERS.DAT"}},
                        "--map M: names the users file (USERS.DAT)"},
        OutputOntoInput{"ExportOntoTheConfiguration",
                        "TOWNS",
                        {"--export", "c.json"},
                        {{"c.json", "MARVOL.CFG"}},
                        "--export c.json: names the configuration file (MARVOL.CFG)"},
        OutputOntoInput{"BulletinOntoTheUsersFile",
                        "LINK",
                        {},
                        {{"LINK.BBS", "USERS.DAT"}},
                        "MARVOL.CFG line 3 (LINK.BBS): names the users file (USERS.DAT)"},
        OutputOntoInput{"ExportOntoStandardOutput",
                        "TOWNS",
                        {"--export", "o.csv"},
                        {{"o.csv", "/dev/stdout"}},
                        "--export o.csv: is not a regular file"},
        OutputOntoInput{"ExportOntoAWorkFileNotYetThere",
                        "TOWNS",
                        {"--export", "w.csv"},
                        {{"w.csv", "CITY.DAT"}},
                        "w.csv: cannot open for writing: it is a symbolic link to nothing"},
        OutputOntoInput{"ExportOntoTheRunLock",
                        "TOWNS",
                        {"--export", "l.json"},
                        {{"l.json", "MARVOL.LCK"}},
                        "--export l.json: names the run's lock file MARVOL.LCK"},
        OutputOntoInput{"ExportOntoTheMap",
                        "TOWNS",
                        {"--map", "M", "--export", "m.csv"},
                        {{"m.csv", "M.BBS"}},
                        "--export m.csv: names the map of --map M (M.BBS)",
                        {"M.BBS"}},
        OutputOntoInput{"ExportOntoAnEarlierExport",
                        "TOWNS",
                        {"--export", "a.csv", "--export", "./a.csv"},
                        {},
                        "--export ./a.csv: names the export --export a.csv"},
        // The log is appended to, and a line added to any of these would break it.
        OutputOntoInput{"LogOntoTheUsersFile",
                        "TOWNS",
                        {"--log", "USERS.DAT"},
                        {},
                        "--log USERS.DAT: names the users file (USERS.DAT); the log is never a "
                        "file the run reads or works in"},
        OutputOntoInput{"LogThroughALinkOntoTheUsersFile",
                        "TOWNS",
                        {"--log", "m.log"},
                        {{"m.log", "USERS.DAT"}},
                        "--log m.log: names the users file (USERS.DAT)"},
        OutputOntoInput{"LogOntoTheConfiguration",
                        "TOWNS",
                        {"--log", "./MARVOL.CFG"},
                        {},
                        "--log ./MARVOL.CFG: names the configuration file (MARVOL.CFG)"},
        OutputOntoInput{"LogOntoAWorkFileNotYetThere",
                        "TOWNS",
                        {"--log", "CITY.DAT"},
                        {},
                        "--log CITY.DAT: names the work file CITY.DAT"},
        OutputOntoInput{"LogOntoTheRunLock",
                        "TOWNS",
                        {"--log", "MARVOL.LCK"},
                        {},
                        "--log MARVOL.LCK: names the run's lock file MARVOL.LCK"},
        OutputOntoInput{"LogOntoTheBulletin",
                        "TOWNS",
                        {"--log", "TOWNS.BBS"},
                        {},
                        "--log TOWNS.BBS: names the bulletin of MARVOL.CFG line 3 (TOWNS.BBS); "
                        "the log needs a file of its own"},
        OutputOntoInput{"LogOntoTheMapNotYetThere",
                        "TOWNS",
                        {"--map", "M", "--log", "M.BBS"},
                        {},
                        "--log M.BBS: names the map of --map M (M.BBS)"},
        OutputOntoInput{"LogOntoAnExport",
                        "TOWNS",
                        {"--export", "t.csv", "--log", "./t.csv"},
                        {},
                        "--log ./t.csv: names the export --export t.csv"},
        OutputOntoInput{"LogThroughALinkToNothing",
                        "TOWNS",
                        {"--log", "l.log"},
                        {{"l.log", "made.log"}},
                        "l.log: cannot open for writing: it is a symbolic link to nothing"}),
    [](const auto& test) { return std::string(test.param.name); });

// A file that a host's option names is read as well: Mystic's declarations of its records.
TEST(LogOntoAFileAHostsOptionNames, IsRefusedBeforeAnyFileIsTouched) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  const RunResult made =
      run_program(make_users_program(),
                  {"--host", "mystic", "--output", "users.dat", "--users", "5"}, dir.path());
  ASSERT_EQ(made.exit_status, 0) << made.err;
  write_file(dir / "decl.112", "{ the declarations of RecUser }\r\n");
  const auto before = snapshot(dir.path());

  const RunResult run = run_program(
      marvol_program(), {"--host", "mystic", "--mystic-records", "decl.112", "--log", "./decl.112"},
      dir.path());

  expect_refused(run,
                 "--log ./decl.112: names the file of --mystic-records decl.112; the log is never "
                 "a file the run reads or works in");
  EXPECT_EQ(snapshot(dir.path()), before);
}

// A standard stream of the run given a file, as by a cron line's ">> marvol.log".
struct OutputOntoAStream {
  const char* name;
  const char* stream_file;
  const char* redirection;  // in sh(1)'s words, giving the stream that file
  const char* bulletin_base_name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> links;  // name, target
  const char* reason_part;
};

class OutputOntoAStreamTest : public testing::TestWithParam<OutputOntoAStream> {};

TEST_P(OutputOntoAStreamTest, IsRefusedAndTheStreamsFileKeepsItsEarlierLines) {
  const OutputOntoAStream& c = GetParam();
  const std::string shell = find_on_path("sh");
  if (shell.empty()) GTEST_SKIP() << "no sh to give a standard stream a file";
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", c.bulletin_base_name, "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale, kOakdale}));
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
  const std::string earlier_nights = "an earlier night\n";
  write_file(dir / c.stream_file, earlier_nights);
  auto before = snapshot(dir.path());
  before.erase(c.stream_file);

  std::vector<std::string> args = {"-c", std::string("exec \"$0\" \"$@\" ") + c.redirection,
                                   marvol_program()};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult run = run_program(shell, args, dir.path(), {{"NO_COLOR", "1"}});

  EXPECT_EQ(run.exit_status, 1) << run.err;
  const std::string stream_text = read_file(dir / c.stream_file);
  EXPECT_TRUE(stream_text.starts_with(earlier_nights)) << stream_text;
  // The reason is on standard error, which may be the stream's file.
  EXPECT_NE((run.err + stream_text).find(c.reason_part), std::string::npos)
      << run.err << stream_text;
  auto after = snapshot(dir.path());
  after.erase(c.stream_file);
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, OutputOntoAStreamTest,
    testing::Values(
        OutputOntoAStream{"ExportThroughDevStdout",
                          "marvol.log",
                          ">> marvol.log",
                          "TOWNS",
                          {"--export", "o.csv"},
                          {{"o.csv", "/dev/stdout"}},
                          "--export o.csv: is the file of the run's own standard output; an "
                          "output is never put in the place of a file a standard stream was given"},
        OutputOntoAStream{"ExportNamingStandardOutputsFile",
                          "out.csv",
                          ">> out.csv",
                          "TOWNS",
                          {"--export", "out.csv"},
                          {},
                          "--export out.csv: is the file of the run's own standard output"},
        OutputOntoAStream{"MapThroughDevStderr",
                          "errors.log",
                          "2>> errors.log",
                          "TOWNS",
                          {"--map", "M"},
                          {{"M.BBS", "/dev/stderr"}},
                          "--map M: is the file of the run's own standard error"},
        OutputOntoAStream{"BulletinThroughDevStdin",
                          "in.txt",
                          "< in.txt",
                          "LINK",
                          {},
                          {{"LINK.BBS", "/dev/stdin"}},
                          "MARVOL.CFG line 3 (LINK.BBS): is the file of the run's own standard "
                          "input"}),
    [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Run as root.

// A root-only file of callers that would show in a bulletin, an export or CITY.DAT if read.
constexpr const char* kSecretTown = "Secretville";

// A failed ASSERT in a helper returns from the helper only; the calling test is marked as failed
// but carries on.
void plant_secret(const fs::path& path) {
  write_file(path, users_file({{.city = kSecretTown, .telephone = "919-555-0100"}}));
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
}

void give_to_host(const fs::path& path) {
  // lchown changes the link itself. chown would follow it and hand over the target, leaving the
  // link with root and the case without its point.
  ASSERT_EQ(::lchown(path.c_str(), kHostAccount, kHostAccount), 0) << path;
}

// A board whose users directory host/ the host's account may write, beside the work directory
// of root's, which holds a root-only file of callers (secret).
void set_up_hosts_board(const fs::path& dir) {
  fs::create_directory(dir / "host");
  give_to_host(dir / "host");
  write_file(dir / "MARVOL.CFG", configuration_text("host/", "TOWNS", "0"));
  write_file(dir / "host/USERS.DAT", users_file({kOakdale}));
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  plant_secret(dir / "secret");
}

struct PlantedLink {
  const char* name;
  std::function<void(const ScratchDirectory& dir)> plant;
  const char* reason_part;
  std::vector<std::string> args = {"--map", "MAP", "--export", "t.csv", "--export", "t.json"};
};

// The host's account puts a link of its own in place of a directory named on the way to a file
// of the run: host/to -> target, where target leads to root-only, a directory of root's holding
// a users file of root's.
void plant_directory_link(const ScratchDirectory& dir, const std::string& target) {
  fs::create_directory(dir / "root-only");
  plant_secret(dir / "root-only/USERS.DAT");
  fs::create_symlink(target, dir / "host/to");
  give_to_host(dir / "host/to");
}

class PlantedLinkTest : public testing::TestWithParam<PlantedLink> {};

TEST_P(PlantedLinkTest, AsRootIsNotFollowedAndNothingOfItsTargetIsPublished) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another account needs a run as root";
  ScratchDirectory dir;
  set_up_hosts_board(dir.path());
  GetParam().plant(dir);
  const auto before = snapshot(dir.path());

  const RunResult run = run_program(marvol_program(), GetParam().args, dir.path());

  expect_refused(run, GetParam().reason_part);
  EXPECT_EQ(snapshot(dir.path()), before);
  EXPECT_EQ(run.err.find(kSecretTown), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Root, PlantedLinkTest,
    testing::Values(
        PlantedLink{"UsersFile",
                    [](const ScratchDirectory& dir) {
                      fs::remove(dir / "host/USERS.DAT");
                      fs::create_symlink("../secret", dir / "host/USERS.DAT");
                      give_to_host(dir / "host/USERS.DAT");
                    },
                    "host/USERS.DAT: is a symbolic link of another user (uid 65534); it is not "
                    "followed"},
        PlantedLink{"UsersFileBehindRootsOwnLink",
                    [](const ScratchDirectory& dir) {
                      fs::remove(dir / "host/USERS.DAT");
                      fs::create_symlink("../secret", dir / "host/planted");
                      give_to_host(dir / "host/planted");
                      fs::create_symlink("planted", dir / "host/USERS.DAT");
                    },
                    "host/USERS.DAT: leads to host/planted, a symbolic link of another user"},
        PlantedLink{"Configuration",
                    [](const ScratchDirectory& dir) {
                      write_file(dir / "secret.cfg", configuration_text("", "LEAK", "0"));
                      ASSERT_EQ(::chmod((dir / "secret.cfg").c_str(), 0600), 0);
                      fs::remove(dir / "MARVOL.CFG");
                      fs::create_symlink("secret.cfg", dir / "MARVOL.CFG");
                      give_to_host(dir / "MARVOL.CFG");
                    },
                    "MARVOL.CFG: is a symbolic link of another user (uid 65534); it is not "
                    "followed"},
        PlantedLink{"UsersDirectory",
                    [](const ScratchDirectory& dir) {
                      plant_directory_link(dir, "../root-only");
                      write_file(dir / "MARVOL.CFG", configuration_text("host/to/", "TOWNS", "0"));
                    },
                    "host/to/USERS.DAT: leads through host/to, a symbolic link of another user "
                    "(uid 65534); it is not followed"},
        PlantedLink{"UsersDirectoryFurtherOn",
                    [](const ScratchDirectory& dir) {
                      plant_directory_link(dir, "../root-only");
                      fs::create_symlink("host/to", dir / "users");  // root's own link
                      write_file(dir / "MARVOL.CFG", configuration_text("users/", "TOWNS", "0"));
                    },
                    "users/USERS.DAT: leads through host/to, a symbolic link of another user"},
        PlantedLink{"BulletinDirectory",
                    [](const ScratchDirectory& dir) {
                      plant_directory_link(dir, "../root-only");
                      write_file(dir / "MARVOL.CFG",
                                 configuration_text("host/", "host/to/TOWNS", "0"));
                    },
                    "host/to/TOWNS.BBS: leads through host/to, a symbolic link of another user "
                    "(uid 65534); it is not followed"},
        PlantedLink{"MapDirectory",
                    [](const ScratchDirectory& dir) { plant_directory_link(dir, "../root-only"); },
                    "host/to/MAP.BBS: leads through host/to, a symbolic link of another user",
                    {"--map", "host/to/MAP"}},
        PlantedLink{"ExportDirectory",
                    [](const ScratchDirectory& dir) { plant_directory_link(dir, dir.path()); },
                    "host/to/root-only/t.csv: leads through host/to, a symbolic link of another "
                    "user",
                    {"--export", "host/to/root-only/t.csv"}}),
    [](const auto& test) { return std::string(test.param.name); });

// No links here: ownership or permission bits alone let another account decide what root's run
// does. open_up is applied last, to a board that is otherwise root's.
struct OthersMayChange {
  const char* name;
  std::function<void(const ScratchDirectory& dir)> open_up;
  const char* reason_part;
};

class OthersMayChangeTest : public testing::TestWithParam<OthersMayChange> {};

TEST_P(OthersMayChangeTest, AsRootIsRefusedWithHowToMendIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a run as root";
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "OTHER", "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale}));
  // Root's own file elsewhere, which the host's configuration names as the bulletin.
  write_file(dir / "OTHER.BBS", "root's own\r\n");
  ASSERT_EQ(::chmod((dir / "OTHER.BBS").c_str(), 0600), 0);
  GetParam().open_up(dir);
  const auto before = snapshot(dir.path());

  const RunResult run = run_marvol(dir.path());

  expect_refused(run, GetParam().reason_part);
  // The advice is the same for all the cases. The match stops at "give the ", so the rest of the
  // sentence is not checked.
  EXPECT_NE(run.err.find("and marvol runs as root: that account would choose what root writes; "
                         "run marvol as the host's account (runuser -u ACCOUNT -- marvol), or "
                         "give the "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Root, OthersMayChangeTest,
    testing::Values(
        OthersMayChange{"ConfigurationOfTheHost",
                        [](const ScratchDirectory& dir) { give_to_host(dir / "MARVOL.CFG"); },
                        "MARVOL.CFG may be changed by uid 65534 (nobody), its owner,"},
        OthersMayChange{
            "ConfigurationAnyoneMayWrite",
            [](const ScratchDirectory& dir) {
              ASSERT_EQ(::chmod((dir / "MARVOL.CFG").c_str(), 0666), 0);
            },
            "MARVOL.CFG may be changed by the members of its group root, every account,"},
        OthersMayChange{"ConfigurationInADirectoryOfTheHost",
                        [](const ScratchDirectory& dir) {
                          // Root's own link to root's own file, kept where the host may swap it.
                          fs::create_directory(dir / "host");
                          give_to_host(dir / "host");
                          fs::rename(dir / "MARVOL.CFG", dir / "host/MARVOL.CFG");
                          fs::create_symlink("host/MARVOL.CFG", dir / "MARVOL.CFG");
                        },
                        "/host/ of MARVOL.CFG may be changed by uid 65534 (nobody), its owner,"},
        OthersMayChange{"WorkDirectoryOfTheHost",
                        [](const ScratchDirectory& dir) { give_to_host(dir.path()); },
                        " may be changed by uid 65534 (nobody), its owner,"},
        OthersMayChange{
            "WorkDirectoryItsGroupMayWrite",
            [](const ScratchDirectory& dir) { ASSERT_EQ(::chmod(dir.path().c_str(), 0770), 0); },
            " may be changed by the members of its group root,"}),
    [](const auto& test) { return std::string(test.param.name); });

// Root's configuration at roots (its bulletin in gen/) and the account's own at planted (its
// bulletin in root-only/), both under scratch, both reading users/ there.
void write_root_and_planted_configurations(const fs::path& scratch, const char* roots,
                                           const char* planted) {
  const std::string users = (scratch / "users").string() + "/";
  write_file(scratch / roots, configuration_text(users, (scratch / "gen/TOWNS").string(), "0"));
  ASSERT_EQ(::chmod((scratch / roots).c_str(), 0644), 0);
  write_file(scratch / planted,
             configuration_text(users, (scratch / "root-only/PLANTED").string(), "0"));
  give_to_host(scratch / planted);
}

// The host's account swapping the names first and second again and again (exchange_names, copied
// into scratch and run by that account in first's directory), until stop(); skip_reason says why
// it could not start.
struct HostsSwapper {
  std::unique_ptr<RunningProgram> program;
  std::string skip_reason;  // "" once the names were swapped at least once

  void stop() {
    ::kill(program->pid(), SIGKILL);
    program->finish();
  }
};

HostsSwapper swap_as_host(const ScratchDirectory& scratch, const fs::path& first,
                          const fs::path& second) {
  HostsSwapper swapper;
  const ProgramCopy exchange_names =
      copy_for_another_account(exchange_names_program(), scratch.path());
  if (exchange_names.path.empty()) return {nullptr, exchange_names.skip_reason};
  struct stat at_start {};
  if (::lstat(first.c_str(), &at_start) != 0) return {nullptr, first.string() + " is not there"};
  swapper.program = std::make_unique<RunningProgram>(
      find_on_path("setpriv"),
      std::vector<std::string>{"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                               exchange_names.path, first.string(), second.string()},
      first.parent_path());
  for (int wait = 0; wait < 2000; ++wait) {
    struct stat now {};
    if (::lstat(first.c_str(), &now) == 0 && now.st_ino != at_start.st_ino) return swapper;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(swapper.program->pid(), SIGKILL);
  swapper.skip_reason =
      "the other account could not swap the names: " + swapper.program->finish().err;
  swapper.program.reset();
  return swapper;
}

// The host's account swaps two names in a directory of its own again and again while root
// runs: root's own link leads to root's MARVOL.CFG there, and the other name holds the account's
// own configuration, whose bulletin goes into a directory of root's alone. A look at the file
// by its name, then an open of that name, reads the account's file about one time in four.
struct SwappedUnderTheRun {
  const char* name;
  std::function<void(const fs::path& scratch)> set_up;  // the two names made in host/
  const char* first;                                    // the names swapped, under host/
  const char* second;
  const char* link_target;  // where root's link MARVOL.CFG leads, under host/
  bool always_refused;      // whether no run may go on, the directory being the account's
};

class SwappedUnderTheRunTest : public testing::TestWithParam<SwappedUnderTheRun> {};

TEST_P(SwappedUnderTheRunTest, RootNeverReadsTheOtherAccountsConfiguration) {
  const std::string setpriv = find_on_path("setpriv");
  if (::geteuid() != 0 || setpriv.empty()) {
    GTEST_SKIP() << "needs root, and setpriv to swap the names as another account";
  }
  const SwappedUnderTheRun& c = GetParam();
  ScratchDirectory scratch;
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const fs::path host = scratch / "host";
  const fs::path planted_bulletin = scratch / "root-only/PLANTED.BBS";
  for (const char* directory : {"host", "users", "gen", "root-only", "bbs"}) {
    fs::create_directory(scratch / directory);
    ASSERT_EQ(::chmod((scratch / directory).c_str(), 0755), 0);
  }
  ASSERT_EQ(::chmod((scratch / "root-only").c_str(), 0700), 0);
  give_to_host(host);
  write_file(scratch / "users/USERS.DAT", users_file({kOakdale}));
  c.set_up(scratch.path());
  fs::create_symlink(host / c.link_target, scratch / "bbs/MARVOL.CFG");
  HostsSwapper swapper = swap_as_host(scratch, host / c.first, host / c.second);
  if (!swapper.skip_reason.empty()) GTEST_SKIP() << swapper.skip_reason;

  int refused = 0;
  constexpr int kRuns = 100;
  for (int run_number = 0; run_number < kRuns; ++run_number) {
    const RunResult run = run_marvol(scratch / "bbs");
    ASSERT_FALSE(fs::exists(planted_bulletin)) << "run " << run_number << " read the account's "
                                               << "configuration and wrote its bulletin";
    ASSERT_EQ(run.err.find("PLANTED"), std::string::npos) << run.err;
    if (run.exit_status == 0) continue;
    ++refused;
    ASSERT_EQ(run.exit_status, 1) << run.err;
    ASSERT_NE(run.err.find(" may be changed by uid 65534 (nobody), its owner, and marvol runs as "
                           "root"),
              std::string::npos)
        << run.err;
  }
  swapper.stop();
  if (c.always_refused) {
    EXPECT_EQ(refused, kRuns);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Root, SwappedUnderTheRunTest,
    testing::Values(
        // The two files swapped: the directory is the account's, so root refuses it at once.
        SwappedUnderTheRun{"Files",
                           [](const fs::path& scratch) {
                             write_root_and_planted_configurations(scratch, "host/MARVOL.CFG",
                                                                   "host/planted.cfg");
                           },
                           "MARVOL.CFG", "planted.cfg", "MARVOL.CFG", true},
        // Root's own directory swapped with one of the account's: the directory root finds by
        // name may be its own, and the file opened the account's.
        SwappedUnderTheRun{"Directories",
                           [](const fs::path& scratch) {
                             fs::create_directory(scratch / "host/cfg");
                             ASSERT_EQ(::chmod((scratch / "host/cfg").c_str(), 0755), 0);
                             fs::create_directory(scratch / "host/planted");
                             give_to_host(scratch / "host/planted");
                             write_root_and_planted_configurations(scratch, "host/cfg/MARVOL.CFG",
                                                                   "host/planted/MARVOL.CFG");
                           },
                           "cfg", "planted", "cfg/MARVOL.CFG", false}),
    [](const auto& test) { return std::string(test.param.name); });

// Runs command in dir as the host's account, as that account would in a directory of its own.
void as_host(const fs::path& dir, const std::vector<std::string>& command) {
  std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  args.insert(args.end(), command.begin(), command.end());
  const RunResult run = run_program(find_on_path("setpriv"), args, dir);
  ASSERT_EQ(run.exit_status, 0) << run.err;
}

struct HostsLog {
  const char* name;
  std::function<void(const fs::path& dir)> plant;
  const char* log;
  const char* reason_part;
};

class HostsLogTest : public testing::TestWithParam<HostsLog> {};

// The host's account may write host/ (where its users file lies); root runs marvol with a log it
// names there. Followed or created there, the log would let that account have root append a
// line holding a town of its choosing to any file, or make a root file anywhere.
TEST_P(HostsLogTest, AsRootIsRefusedAndNoFileIsWrittenOrMade) {
  const HostsLog& c = GetParam();
  if (::geteuid() != 0 || find_on_path("setpriv").empty()) {
    GTEST_SKIP() << "needs root and setpriv to act as the host's account";
  }
  ScratchDirectory dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  set_up_hosts_board(dir.path());
  c.plant(dir.path());
  const auto before = snapshot(dir.path());

  const RunResult run = run_program(marvol_program(), {"--log", c.log}, dir.path());

  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_NE(run.err.find(c.reason_part), std::string::npos) << run.err;
  EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Root, HostsLogTest,
    testing::Values(
        HostsLog{"HostsLinkToARootFile",
                 [](const fs::path& dir) {
                   as_host(dir, {"ln", "-s", "../secret", "host/m.log"});
                 },
                 "host/m.log",
                 "marvol: host/m.log: is a symbolic link of another user (uid 65534); it is not "
                 "followed\n"},
        HostsLog{"HostsLinkToNothing",
                 [](const fs::path& dir) {
                   as_host(dir, {"ln", "-s", "../made", "host/m.log"});
                 },
                 "host/m.log",
                 "marvol: host/m.log: is a symbolic link of another user (uid 65534)"},
        HostsLog{"InTheHostsDirectory", [](const fs::path&) {}, "host/m.log",
                 "marvol: the directory host/ of --log host/m.log may be changed by uid 65534 "
                 "(nobody), its owner, and marvol runs as root: that account would choose what "
                 "root writes; run marvol as the host's account (runuser -u ACCOUNT -- marvol), "
                 "or give the directory to root (chown root host/; chmod go-w host/)\n"},
        HostsLog{"RootsLinkIntoTheHostsDirectory",
                 [](const fs::path& dir) {
                   as_host(dir, {"touch", "host/m.log"});
                   fs::create_symlink("host/m.log", dir / "m.log");
                 },
                 "m.log", "/host/ of --log m.log may be changed by uid 65534 (nobody), its owner,"},
        // Root's own directory, or root's link, in the host's directory: that account may
        // swap either for its link to another directory between the look and the open.
        HostsLog{"InARootDirectoryInTheHostsDirectory",
                 [](const fs::path& dir) { fs::create_directory(dir / "host/logs"); },
                 "host/logs/m.log",
                 "marvol: the directory host/ on the way to --log host/logs/m.log may be changed "
                 "by uid 65534 (nobody), its owner, and marvol runs as root: that account would "
                 "choose what root writes; run marvol as the host's account (runuser -u ACCOUNT "
                 "-- marvol), or give the directory to root (chown root host/; chmod go-w "
                 "host/)\n"},
        HostsLog{"ThroughRootsLinkInTheHostsDirectory",
                 [](const fs::path& dir) {
                   fs::create_directory(dir / "logs");
                   fs::create_symlink("../logs", dir / "host/logs");
                 },
                 "host/logs/m.log",
                 "marvol: the directory host/ on the way to --log host/logs/m.log may be changed "
                 "by uid 65534 (nobody), its owner,"},
        // Refused before the log is looked at; the log is refused after it too.
        HostsLog{"InAWorkDirectoryOfTheHost", [](const fs::path& dir) { give_to_host(dir); },
                 "m.log",
                 " may be changed by uid 65534 (nobody), its owner, and marvol runs as root"}),
    [](const auto& test) { return std::string(test.param.name); });

// A directory of the host's inside the host's own directory (the bulletin's text/, as a board
// keeps it, or the users directory data/), which the host's account swaps with its link to a
// directory of root's alone again and again while root runs. Looked at by name, then opened by
// its path, the directory let root write its bulletin there on the first run, or publish the
// town of a root-only USERS.DAT there within a few.
struct SwappedDirectory {
  const char* name;
  const char* swapped;  // under host/
  bool bulletin_there;  // line 3 names host/SWAPPED/TOWNS, else line 2 names host/SWAPPED/
};

class SwappedDirectoryTest : public testing::TestWithParam<SwappedDirectory> {};

TEST_P(SwappedDirectoryTest, NeverLeadsRootThroughTheHostsLink) {
  if (::geteuid() != 0 || find_on_path("setpriv").empty()) {
    GTEST_SKIP() << "needs root, and setpriv to swap the names as another account";
  }
  const SwappedDirectory& c = GetParam();
  ScratchDirectory scratch;
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const fs::path host = scratch / "host";
  const fs::path swapped = host / c.swapped;
  for (const fs::path& directory : {host, swapped, scratch / "root-only", scratch / "bbs"}) {
    fs::create_directory(directory);
  }
  ASSERT_EQ(::chmod((scratch / "root-only").c_str(), 0700), 0);
  give_to_host(host);
  give_to_host(swapped);
  if (c.bulletin_there) {
    write_file(host / "USERS.DAT", users_file({kOakdale}));
    write_file(scratch / "bbs/MARVOL.CFG",
               configuration_text(host.string() + "/", (swapped / "TOWNS").string(), "0"));
  } else {
    write_file(swapped / "USERS.DAT", users_file({kOakdale}));
    plant_secret(scratch / "root-only/USERS.DAT");
    write_file(scratch / "bbs/MARVOL.CFG",
               configuration_text(swapped.string() + "/", "TOWNS", "0"));
  }
  const auto root_only_before = directory_entries(scratch / "root-only");
  as_host(scratch.path(), {"ln", "-s", (scratch / "root-only").string(), "host/elsewhere"});
  HostsSwapper swapper = swap_as_host(scratch, swapped, host / "elsewhere");
  if (!swapper.skip_reason.empty()) GTEST_SKIP() << swapper.skip_reason;

  for (int run_number = 0; run_number < 100; ++run_number) {
    const RunResult run = run_marvol(scratch / "bbs");
    ASSERT_TRUE(run.exit_status == 0 || run.exit_status == 1) << run.err;
    ASSERT_EQ(directory_entries(scratch / "root-only"), root_only_before)
        << "run " << run_number << " wrote through the account's link";
    if (run.exit_status == 0 && !c.bulletin_there) {
      ASSERT_EQ(read_file(scratch / "bbs/TOWNS.BBS").find(kSecretTown), std::string::npos)
          << "run " << run_number << " read root's file through the account's link";
    }
  }
  swapper.stop();
}

INSTANTIATE_TEST_SUITE_P(Root, SwappedDirectoryTest,
                         testing::Values(SwappedDirectory{"BulletinDirectory", "text", true},
                                         SwappedDirectory{"UsersDirectory", "data", false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WorkFiles, AreReadableByTheirOwnerOnly) {
  ScratchDirectory dir;
  // A failing run is used on purpose, because a successful one removes its work files and would
  // leave nothing to inspect.
  write_file(dir / "MARVOL.CFG", configuration_text("", "gone/TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale}));

  // The bulletin's directory is missing: the run fails after the work files are written.
  const RunResult run = run_program(marvol_program(), {}, dir.path());

  ASSERT_EQ(run.exit_status, 1) << run.err;
  for (const char* work_file : {"CITY.DAT", "CITY1.DAT", "CITY2.DAT"}) {
    struct stat status {};
    ASSERT_EQ(::stat((dir / work_file).c_str(), &status), 0) << work_file;
    // The mask drops the file type bits. The comparison is exact, so a file created with 0666
    // under a umask of 022, giving 0644, would fail.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << work_file;
  }
}

// The users file and the bulletin below a directory the running account may search but not
// list (a home directory of mode 0711): the directories on the way are only looked up in, as the
// system itself does, so the run reads and writes there as before.
TEST(SearchOnlyDirectory, OnTheWayIsWalkedThrough) {
  const std::string runuser = find_on_path("runuser");
  if (::geteuid() != 0 || runuser.empty()) GTEST_SKIP() << "needs root and runuser";
  ScratchDirectory scratch;
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const ProgramCopy marvol = copy_for_another_account(marvol_program(), scratch.path());
  if (marvol.path.empty()) GTEST_SKIP() << marvol.skip_reason;
  const fs::path home = scratch / "home";
  const fs::path dir = scratch / "bbs";
  for (const fs::path& directory : {home, home / "board", dir}) fs::create_directory(directory);
  ASSERT_EQ(::chmod(home.c_str(), 0711), 0);
  ASSERT_EQ(::chmod((home / "board").c_str(), 0777), 0);
  write_file(home / "board/USERS.DAT", users_file({kOakdale}));
  write_file(dir / "MARVOL.CFG",
             configuration_text((home / "board/").string(), (home / "board/TOWNS").string(), "0"));
  give_to_host(dir);

  const RunResult run =
      run_program(runuser, {"-u", "nobody", "--", marvol.path}, dir, {{"NO_COLOR", "1"}});

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(read_file(home / "board/TOWNS.BBS").find("Oakdale"), std::string::npos);
}

// Root's work files left by its failed run, in a directory of the host's, where the host's
// account now runs.
TEST(WorkFiles, LeftByAFailedRunOfAnotherAccountAreNamedWithWhoOwnsThem) {
  const std::string runuser = find_on_path("runuser");
  if (::geteuid() != 0 || runuser.empty()) GTEST_SKIP() << "needs root and runuser";
  ScratchDirectory scratch;
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const ProgramCopy marvol = copy_for_another_account(marvol_program(), scratch.path());
  if (marvol.path.empty()) GTEST_SKIP() << marvol.skip_reason;
  const fs::path dir = scratch / "bbs";
  fs::create_directory(dir);
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale}));
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  for (const fs::path& path : {dir, dir / "MARVOL.CFG", dir / "USERS.DAT", dir / "TOWNS.BBS"}) {
    give_to_host(path);
  }
  write_file(dir / "CITY.DAT", "left behind");
  ASSERT_EQ(::chmod((dir / "CITY.DAT").c_str(), 0600), 0);

  const RunResult run =
      run_program(runuser, {"-u", "nobody", "--", marvol.path}, dir, {{"NO_COLOR", "1"}});

  expect_refused(run,
                 "CITY.DAT: cannot open for writing: Permission denied; it was left by an "
                 "earlier run that failed, belongs to uid 0 (root), and deleting it is safe");
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), kOldBulletin);
  fs::remove(dir / "CITY.DAT");
  const RunResult again =
      run_program(runuser, {"-u", "nobody", "--", marvol.path}, dir, {{"NO_COLOR", "1"}});
  EXPECT_EQ(again.exit_status, 0) << again.err;
}

// Set up by root, run as the host's account: the bulletin's directory is root's, so the new
// bulletin cannot be made beside the old one, and the reason names that directory.
TEST(Bulletin, InADirectoryTheRunningAccountMayNotWriteIsNamedWithThatDirectory) {
  const std::string runuser = find_on_path("runuser");
  if (::geteuid() != 0 || runuser.empty()) GTEST_SKIP() << "needs root and runuser";
  ScratchDirectory scratch;
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const ProgramCopy marvol = copy_for_another_account(marvol_program(), scratch.path());
  if (marvol.path.empty()) GTEST_SKIP() << marvol.skip_reason;
  const fs::path dir = scratch / "bbs";
  const fs::path gen = scratch / "gen";
  fs::create_directory(dir);
  fs::create_directory(gen);
  ASSERT_EQ(::chmod(gen.c_str(), 0755), 0);
  write_file(dir / "MARVOL.CFG", configuration_text("", (gen / "TOWNS").string(), "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale}));
  for (const fs::path& path : {dir, dir / "MARVOL.CFG", dir / "USERS.DAT"}) give_to_host(path);

  const RunResult run =
      run_program(runuser, {"-u", "nobody", "--", marvol.path}, dir, {{"NO_COLOR", "1"}});

  expect_refused(run, (gen / "TOWNS.BBS").string() + ": cannot create its new file in " +
                          gen.string() + "/: Permission denied");
  EXPECT_FALSE(fs::exists(gen / "TOWNS.BBS"));
}

}  // namespace
}  // namespace marvol::e2e
