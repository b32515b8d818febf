#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/owned_handle.h"
#include "platform/stop_signals.h"
#include "platform/stop_signals_win32.h"
#include "platform/terminal.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

struct ConsoleMode {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
};

// The console's output mode as it was before escape sequences were turned on: put back when the
// program ends, so the sysop's console is left as it was found.
ConsoleMode& original_output_mode() {
  static ConsoleMode original;
  return original;
}

void restore_output_mode() {
  const ConsoleMode& original = original_output_mode();
  if (original.handle != INVALID_HANDLE_VALUE) SetConsoleMode(original.handle, original.mode);
}

}  // namespace

struct KeyReader::Saved {
  DWORD mode = 0;
};

// A console counts as a terminal only when it takes virtual-terminal sequences (Windows 10 and
// later); an older console gets the plain lines, as a redirected output does.
bool is_terminal(std::FILE* stream) {
  const HANDLE handle = handle_of(_fileno(stream));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  ConsoleMode& original = original_output_mode();
  if (original.handle == INVALID_HANDLE_VALUE) {
    original = {handle, mode};
    std::atexit(restore_output_mode);
  }
  return true;
}

// Windows Terminal and the console of Windows 10 and later show 24-bit colour whenever they take
// virtual-terminal sequences at all.
bool system_terminal_shows_24_bit_colour() { return is_terminal(stdout); }

int terminal_columns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(handle_of(_fileno(stream)), &screen)) return 0;
  return screen.srWindow.Right - screen.srWindow.Left + 1;
}

bool write_standard_output(std::string_view bytes, OnStop on_stop) {
  std::fflush(stdout);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  constexpr std::size_t kMostAtOnce = 64 * 1024;
  while (!bytes.empty()) {
    // A stop request that interrupts a long write to a slow console ends it after the part
    // already written, instead of after the whole bulletin.
    if (on_stop == OnStop::kGiveUp && StopSignals::requested()) return false;
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
    if (!WriteFile(out, bytes.data(), size, &written, nullptr)) {
      throw Failure(windows_error_reason("standard output", "write failed", GetLastError()));
    }
    bytes.remove_prefix(written);
  }
  return true;
}

std::unique_ptr<KeyReader> KeyReader::open_terminal() {
  OwnedHandle owned(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
  if (!owned.valid()) return nullptr;
  const HANDLE input = owned.get();
  auto saved = std::make_unique<Saved>();
  if (!GetConsoleMode(input, &saved->mode)) return nullptr;
  // Each key at once, not echoed; Ctrl-C arrives as a key, so the mode is always put back.
  const DWORD raw = saved->mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                      ENABLE_PROCESSED_INPUT);
  // The reader closes the console through its descriptor.
  const int fd = descriptor_taking(owned, _O_RDONLY);
  if (fd < 0) return nullptr;
  // Made before the console is changed, so that nothing can fail after it.
  std::unique_ptr<KeyReader> reader(new KeyReader(fd, std::move(saved)));
  // Failing, the reader puts back the mode, which is still the same, and closes the console.
  if (!SetConsoleMode(input, raw)) return nullptr;
  return reader;
}

KeyReader::KeyReader(int fd, std::unique_ptr<Saved> saved) : fd_(fd), saved_(std::move(saved)) {}

KeyReader::~KeyReader() {
  SetConsoleMode(handle_of(fd_), saved_->mode);
  _close(fd_);
}

int KeyReader::read_key() {
  const HANDLE input = handle_of(fd_);
  for (;;) {
    // A stop request (Ctrl-Break, the console closing) ends the wait; Ctrl-C comes as key 3.
    const HANDLE stop = stop_request_event();
    if (stop != nullptr) {
      const HANDLE waits[] = {input, stop};
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return -1;
    }
    if (StopSignals::requested()) return -1;
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &record, 1, &read) || read != 1) return -1;
    // Only a key going down that types a character counts (not Shift alone, not its release).
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const auto key = static_cast<unsigned char>(record.Event.KeyEvent.uChar.AsciiChar);
    if (key == 0) continue;
    FlushConsoleInputBuffer(input);
    return key;
  }
}

}  // namespace marvol::platform
