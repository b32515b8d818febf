#include "platform/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace marvol::platform {

struct KeyReader::Saved {
  termios settings{};
};

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::unique_ptr<KeyReader> KeyReader::open_terminal() {
  const int fd = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto saved = std::make_unique<Saved>();
  if (tcgetattr(fd, &saved->settings) != 0) {
    ::close(fd);
    return nullptr;
  }
  termios raw = saved->settings;
  // Signals off as well: Ctrl-C arrives as a key, so the settings are always put back.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<KeyReader>(new KeyReader(fd, std::move(saved)));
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
    got = ::read(fd_, &key, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return -1;
  // A key that sends several bytes (an arrow key) counts once: drop the rest of what is waiting.
  tcflush(fd_, TCIFLUSH);
  return key;
}

}  // namespace marvol::platform
