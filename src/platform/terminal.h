#pragma once

#include <cstdio>
#include <memory>

namespace marvol::platform {

// Whether the stream is a terminal.
bool is_terminal(std::FILE* stream);

// Single key presses from the controlling terminal, read without echo and without waiting for
// Enter. The terminal's own settings come back when the reader is destroyed.
class KeyReader {
 public:
  // A reader for the controlling terminal, or nothing when the process has none.
  static std::unique_ptr<KeyReader> open_terminal();
  ~KeyReader();
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  // The next key's first byte, or -1 when the terminal is gone.
  int read_key();

 private:
  struct Saved;
  KeyReader(int fd, std::unique_ptr<Saved> saved);

  int fd_;
  std::unique_ptr<Saved> saved_;
};

}  // namespace marvol::platform
