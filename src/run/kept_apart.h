#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"

namespace marvol::run {

// A file of the run as its reasons name it.
struct RunFile {
  std::string path;
  std::string label;        // how the sysop named it: "--export towns.csv"
  std::string description;  // what it is, as another file's reason names it: "the users file"
};

// The files one run reads or keeps as its own (the users file, MARVOL.CFG, the work files), the
// ones it replaces (the bulletin, the map, each export, in the order written) and the log it
// appends to. An output that is one of the inputs, the log or an earlier output, by whatever
// path or link it is named, would destroy it; one that leads to anything but a regular file (a
// link to /dev/stdout, a FIFO), or to the file a standard stream of the run was given (a cron
// line's ">> marvol.log"), would send the output there or put it in that file's place. A log
// that is an input or an output would break that file. Files are told apart by identity, so
// another spelling of a directory or a link is found; a name not yet there is compared by its
// directory and name. The files are added as the run finds them, so that after an early failure
// the log can still be checked against those known by then.
class KeptApart {
 public:
  void add_input(RunFile input) { inputs_.push_back(std::move(input)); }
  // Returns the output's number for refuse_misplaced().
  std::size_t add_output(RunFile output);
  // The log, set when it is opened: the outputs are checked against it again before each is
  // written.
  void set_log(RunFile log) { log_ = std::move(log); }

  // Throws marvol::Failure naming the output and what it would replace when output number n is
  // not a regular file of its own. Called for every output before any file is touched, and
  // again for each just before it is written: a name the system takes for an earlier output's
  // only once that is there (another case on a file system that ignores case) is found then.
  void refuse_misplaced(std::size_t n) const;
  void refuse_any_misplaced() const;

  // Throws marvol::Failure naming the log when it may not be appended to: a link on the way that
  // belongs to another user, or one to nothing (nothing is created through it); run as root, a
  // directory another account may change where the log is named or where its links lead (that
  // account could put a link or another name of any file there, and root would append a line of
  // its choosing to it), or any directory on the way to it, or holding a link on the way, where
  // that account may swap the next name; the log is an input or an output added so far. Does
  // nothing without a log.
  void refuse_misplaced_log() const;

 private:
  std::vector<RunFile> inputs_;
  std::vector<RunFile> outputs_;
  std::optional<RunFile> log_;
};

// Run as root, a file or directory that another account may change would let that account choose
// what root reads and writes: which file becomes the bulletin, what is put in place of a work
// file, where the log's line goes. Throws marvol::Failure saying who may change it and how to
// mend that ("give the directory to root ..."), what being "file" or "directory"; does nothing
// when the process is not root. named is how the reason names path.
void refuse_if_others_may_change(const std::string& path, const std::string& named,
                                 const char* what);
// The same for the file open at opened, which a name swapped meanwhile cannot change.
void refuse_if_others_may_change(const platform::File& opened, const std::string& named,
                                 const char* what);

// The same for the directory that holds file (the work directory for a bare name), named
// "the directory DIR of LABEL": whoever may change it may put another file, or a link, at the
// file's name. A directory that is not there is left to the file's own reason.
void refuse_if_its_directory_others_may_change(const std::string& file, const std::string& label);

}  // namespace marvol::run
