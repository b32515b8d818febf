// Fuzzes the line-reading rule: platform::LineReader against a second, deliberately plain
// reading of the same bytes, plus properties that hold for any file.
//
// The reader reads from a path, so each input is written to one scratch file. The first byte of
// the input is not part of the file: when its high four bits are all set, a padding line goes in
// front of the rest, ending 0 to 15 bytes before the reader's 64 KiB buffer boundary, so the
// interesting bytes also straddle it. (Padding is rare on purpose: scanning 64 KiB under the
// sanitizers costs milliseconds.)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/line_reader.h"

namespace {

constexpr std::size_t kReaderBuffer = 64 * 1024;

// The rule as written for people: the bytes before the first byte 26 are the file; a CR ends a
// line unless the byte kept before it in the line is a line feed; the byte directly after a
// line-ending CR is swallowed if it is a line feed; NUL bytes are never kept.
std::vector<std::string> plain_reading(std::string_view bytes) {
  const std::size_t mark = bytes.find('\x1a');
  if (mark != std::string_view::npos) bytes = bytes.substr(0, mark);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string line;
    bool ended = false;
    while (at < bytes.size() && !ended) {
      const char c = bytes[at++];
      if (c == '\0') continue;
      const bool text_line_feed_before = !line.empty() && line.back() == '\n';
      if (c == '\r' && !text_line_feed_before) {
        ended = true;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
      } else {
        line.push_back(c);
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

[[noreturn]] void fail(const char* what, std::size_t line) {
  std::fprintf(stderr, "line_reader_fuzz: %s (line %zu)\n", what, line + 1);
  std::abort();
}

std::string scratch_file() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/marvol-fuzz-lines-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) std::abort();
  ::close(fd);
  return pattern;
}

void write_whole(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) std::abort();
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratch_file();
  static const bool removed_at_exit = [] {
    std::atexit([] { ::unlink(path.c_str()); });
    return true;
  }();
  (void)removed_at_exit;

  std::string bytes;
  std::vector<std::string> expected;
  const std::string_view rest =
      size > 0 ? std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
  if (size > 0 && (data[0] & 0xF0) == 0xF0) {
    const std::size_t padding = kReaderBuffer - (data[0] & 0x0F) - 2;
    bytes.assign(padding, 'p');
    expected.push_back(bytes);
    bytes += "\r\n";
  }
  bytes += rest;
  write_whole(path, bytes);
  for (std::string& line : plain_reading(rest)) expected.push_back(std::move(line));
  std::vector<std::string> lines;
  try {
    marvol::platform::LineReader reader(path);
    while (auto line = reader.next_line()) {
      if (lines.size() > bytes.size()) fail("more lines than bytes", lines.size());
      lines.push_back(std::move(*line));
    }
    // Once the end is reached, it stays reached.
    if (reader.next_line().has_value()) fail("a line after the end", lines.size());
    reader.close();
  } catch (const marvol::Failure& failure) {
    std::fprintf(stderr, "line_reader_fuzz: unexpected failure: %s\n", failure.what());
    std::abort();
  }

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find('\0') != std::string::npos) fail("a NUL byte in a line", i);
    if (line.find('\x1a') != std::string::npos) fail("a byte 26 in a line", i);
    for (std::size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r', at + 1)) {
      // A CR stays in the text only directly after a text line feed.
      if (at == 0 || line[at - 1] != '\n') fail("a line-ending CR kept in the text", i);
    }
  }
  if (lines.size() != expected.size()) fail("line count differs from the plain reading", 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != expected[i]) fail("line differs from the plain reading", i);
  }
  return 0;
}
