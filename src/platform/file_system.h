#pragma once

#include <optional>
#include <string>

namespace marvol::platform {

class File;

enum class PathKind { kMissing, kRegularFile, kDirectory, kOther };

// What stands at path, following symbolic links (a dangling link is missing). A path that
// cannot be examined for another reason (permission, a loop of links) throws marvol::Failure.
PathKind path_kind(const std::string& path);

// The directory part of path ("" when it names a file in the current directory).
std::string directory_of(const std::string& path);

// Whether the two paths name one file: both lead to the same existing file (through a link or
// another spelling of its directory, "./TOWNS.BBS" beside "TOWNS.BBS"), or they put the same
// name in the same directory (as the system compares names: on Windows whatever the case). A
// path that cannot be examined names no file here; writing it reports why.
bool same_file(const std::string& a, const std::string& b);

// The file path leads to, following symbolic links only where every link on the way belongs to
// the process's own user or to root: anyone who may write a link's directory could put it there,
// and followed it would choose for this process (perhaps root) the file it reads or replaces.
// Every name of the path is looked at, each directory on the way as well as the last name, and
// so is every name of each link's target. Returns path itself when no link stands in the place
// of its last name (or nothing at all), else the real path of what the last link points to. A
// link of another user throws marvol::Failure saying it is not followed ("PATH: leads through
// DIR, a symbolic link of another user ..." for a directory); so does a link to nothing
// ("PATH: WHAT: it is a symbolic link to nothing") or a chain longer than the system follows.
// Windows keeps no rule here: links are made there only with a privilege ordinary accounts lack,
// and there is no root whose links the others could place, so its version returns path.
std::string follow_own_links(const std::string& path, const std::string& what);

// Which of the process's own standard streams path leads to, by file identity: "standard
// input", "standard output" or "standard error" when it is the file that stream was given (by
// a cron line's ">> marvol.log", or as /dev/stdout); nothing when it is none of them or is not
// there.
std::optional<std::string> standard_stream_at(const std::string& path);

// What a symbolic link at path points to when it leads to nothing (as the link holds it); nothing
// when no such link stands at path.
std::optional<std::string> dangling_link_target(const std::string& path);

// Who may change what path leads to besides root, when the process runs as root: "uid 1000
// (bbs), its owner", "the members of its group", "every account", joined when several may; ""
// when no other account may, and always "" when the process runs as another user (or on
// Windows, which has no root). A path that cannot be examined throws marvol::Failure.
std::string others_who_may_change(const std::string& path);
// The same for the file open at file: what was opened, whatever its name leads to by now.
std::string others_who_may_change(const File& file);

// A directory on the way to a path that another account may change (see below).
struct ChangeableDirectory {
  std::string directory;  // as the walk reached it: "host/", "/srv/bbs/"
  std::string who;        // as others_who_may_change() says it
};

// Run as root, the first directory on the way to path where another account may put another
// file or link in place of the next name: every directory a name of path is looked up in, and
// every one where a link followed on the way, or a name of its target, is looked up (links are
// followed as follow_own_links() follows them, throwing as it does). Whoever may write such a
// directory may swap the name between a look and an open, and have root write a file of its
// choosing, however the look went. A sticky directory (/tmp) keeps a name that root or the
// process owns. Nothing when there is none, when the process is not root, or on Windows.
std::optional<ChangeableDirectory> directory_others_may_change_on_the_way(const std::string& path,
                                                                          const std::string& what);

// The account of uid as a reason names it: "uid 1000 (bbs)", or "uid 1000" when it has no name.
std::string account_of(unsigned uid);

// The name of the account that owns what stands at path (a link followed), or nothing where it
// is not there, the system keeps no owners by name, or the account has no name.
std::optional<std::string> owner_name(const std::string& path);

// Deletes the file; a missing file or any other failure throws marvol::Failure.
void delete_file(const std::string& path);

}  // namespace marvol::platform
