// The I/O floor of a run: only the reading and writing that marvol's design asks for, with no
// work between, so that bench/run can say how far marvol is from the fastest program that keeps
// the same promises. It reads the users file with positional reads on as many threads as marvol
// would (2048-record chunks claimed in turn, 64 KiB a read), writes CITY.DAT, CITY1.DAT and
// CITY2.DAT at the sizes a run of that many towns gives them, in that order (a full disk then
// stops at the same file), writes the bulletin through the same replacement as marvol (a
// temporary file made safe on disk, renamed over the old bulletin, the directory synced), and
// deletes the work files.
//
// usage: marvol_io_floor USERS_FILE TOWNS BULLETIN_BYTES BULLETIN_PATH
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bulletin/list_line.h"
#include "bulletin/ranked_list.h"
#include "hosts/native_record_layout.h"
#include "platform/cores.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/replacing_file.h"
#include "tally/tally_file.h"
#include "tally/tally_record.h"

namespace {

using marvol::platform::File;
using marvol::platform::OpenMode;

constexpr std::size_t kChunkBytes = 2048 * marvol::survey::kUserRecordLength;
constexpr std::size_t kReadBytes = 64 * 1024;

void read_users(const File& users, std::size_t threads) {
  const std::uint64_t length = users.length();
  std::atomic<std::uint64_t> next_chunk{0};
  auto reader = [&] {
    std::vector<char> buffer(kReadBytes);
    for (;;) {
      const std::uint64_t start = next_chunk.fetch_add(1) * kChunkBytes;
      if (start >= length) return;
      const std::uint64_t end = std::min<std::uint64_t>(start + kChunkBytes, length);
      for (std::uint64_t at = start; at < end; at += kReadBytes) {
        users.read_at(at, buffer.data(),
                      static_cast<std::size_t>(std::min<std::uint64_t>(kReadBytes, end - at)));
      }
    }
  };
  if (threads == 0) return reader();
  std::vector<std::jthread> readers;
  for (std::size_t i = 0; i < threads; ++i) readers.emplace_back(reader);
}

void write_bytes(File& file, std::uint64_t size) {
  const std::vector<char> block(kReadBytes, ' ');
  for (std::uint64_t at = 0; at < size; at += block.size()) {
    file.write_at(at, block.data(),
                  static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - at)));
  }
}

void write_work_file(const std::string& name, std::uint64_t size) {
  File file(name, OpenMode::kWriteEmpty, marvol::platform::Links::kRefuse);
  write_bytes(file, size);
  file.close();
}

std::uint64_t number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw marvol::Failure("not a number: " + std::string(text));
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: marvol_io_floor USERS_FILE TOWNS BULLETIN_BYTES BULLETIN_PATH\n", stderr);
    return 2;
  }
  try {
    const std::uint64_t towns = number(argv[2]);
    const std::uint64_t bulletin_bytes = number(argv[3]);
    const std::size_t cores = marvol::platform::usable_cores();
    read_users(File(argv[1], OpenMode::kRead), cores > 1 ? cores : 0);
    write_work_file(marvol::survey::kTallyFileName, towns * marvol::survey::kTallyRecordLength);
    const std::uint64_t list_bytes = towns * marvol::bulletin::kListLineBytes;
    write_work_file(marvol::bulletin::kFirstListFileName, list_bytes);
    write_work_file(marvol::bulletin::kSecondListFileName, list_bytes);
    marvol::platform::ReplacingFile bulletin(argv[4]);
    write_bytes(bulletin.file(), bulletin_bytes);
    bulletin.commit();
    marvol::platform::delete_file(marvol::bulletin::kSecondListFileName);
    marvol::platform::delete_file(marvol::bulletin::kFirstListFileName);
    marvol::platform::delete_file(marvol::survey::kTallyFileName);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marvol_io_floor: %s\n", error.what());
    return 1;
  }
  return 0;
}
