#pragma once

#include <optional>
#include <string_view>

namespace marvol::survey {

// The bulletin-board host whose users file a run reads: the native host's USERS.DAT, or the
// users of Synchronet, WWIV or ENiGMA½.
enum class HostKind { kNative, kSynchronet, kWwiv, kEnigma };

inline constexpr HostKind kHostKinds[] = {HostKind::kNative, HostKind::kSynchronet, HostKind::kWwiv,
                                          HostKind::kEnigma};

// The names the command line knows them by.
constexpr std::string_view host_kind_name(HostKind kind) {
  switch (kind) {
    case HostKind::kNative:
      return "native";
    case HostKind::kSynchronet:
      return "synchronet";
    case HostKind::kWwiv:
      return "wwiv";
    case HostKind::kEnigma:
      return "enigma";
  }
  return "native";
}

constexpr std::optional<HostKind> host_kind_named(std::string_view name) {
  for (const HostKind kind : kHostKinds) {
    if (host_kind_name(kind) == name) return kind;
  }
  return std::nullopt;
}

}  // namespace marvol::survey
