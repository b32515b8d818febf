#include "platform/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/owned_handle.h"
#include "platform/stop_signals.h"
#include "platform/stop_signals_posix.h"

namespace marvol::platform {
struct KeyReader::Saved {
  termios settings{};
};

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

// Terminals here say for themselves, through COLORTERM.
bool system_terminal_shows_24_bit_colour() { return false; }

int terminal_columns(std::FILE* stream) {
  winsize size{};
  if (::ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool write_standard_output(std::string_view bytes, OnStop on_stop) {
  while (!bytes.empty()) {
    // A stop request that interrupts a long write to a slow terminal ends it after the part
    // already written, instead of after the whole bulletin.
    if (on_stop == OnStop::kGiveUp && StopSignals::requested()) return false;
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw Failure(std::string("standard output: write failed: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::unique_ptr<KeyReader> KeyReader::open_terminal() {
  OwnedHandle fd(::open("/dev/tty", O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return nullptr;
  auto saved = std::make_unique<Saved>();
  if (tcgetattr(fd.get(), &saved->settings) != 0) return nullptr;
  termios raw = saved->settings;
  // Signals off as well: Ctrl-C arrives as a key, so the settings are always put back.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Made before the terminal is changed, so that nothing can fail after it.
  std::unique_ptr<KeyReader> reader(new KeyReader(fd.get(), std::move(saved)));
  fd.release();  // the reader closes it
  // Failing, the reader puts back the settings, which are still the same, and closes the terminal.
  if (tcsetattr(reader->fd_, TCSANOW, &raw) != 0) return nullptr;
  return reader;
}

KeyReader::KeyReader(int fd, std::unique_ptr<Saved> saved) : fd_(fd), saved_(std::move(saved)) {}

KeyReader::~KeyReader() {
  tcsetattr(fd_, TCSANOW, &saved_->settings);
  ::close(fd_);
}

int KeyReader::read_key() {
  unsigned char key = 0;
  ssize_t got = 0;
  do {
    if (!wait_readable_unless_stopped(fd_)) return -1;
    got = ::read(fd_, &key, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return -1;
  // A key that sends several bytes (an arrow key) counts once: drop the rest of what is waiting.
  tcflush(fd_, TCIFLUSH);
  return key;
}

}  // namespace marvol::platform
