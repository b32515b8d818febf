#pragma once

#include <cstdint>

// Little-endian integers in a file's bytes, whatever the processor's order: the native host's
// records, the tally file's and the other hosts' binary fields.
namespace marvol::platform {

// Read where they are needed, for every field of every record: here, so that they compile to
// one load each.
inline std::int16_t read_int16_le(const char* bytes) {
  const auto low = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]));
  const auto high = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[1]));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}
inline std::int32_t read_int32_le(const char* bytes) {
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  return static_cast<std::int32_t>(bits);
}
inline std::int64_t read_int64_le(const char* bytes) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  return static_cast<std::int64_t>(bits);
}

inline std::uint16_t read_uint16_le(const char* bytes) {
  return static_cast<std::uint16_t>(read_int16_le(bytes));
}
inline std::uint32_t read_uint32_le(const char* bytes) {
  return static_cast<std::uint32_t>(read_int32_le(bytes));
}

inline void write_int16_le(char* bytes, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[0] = static_cast<char>(bits & 0xFF);
  bytes[1] = static_cast<char>(bits >> 8);
}

}  // namespace marvol::platform
