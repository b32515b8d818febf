/*
 * Keeps the one list of hosts and answers lookups in it by kind or by name, walking the rows in
 * order. The rows live in the hosts' own files; only their addresses are kept here.
 */
#include "hosts/enigma.h"
#include "hosts/host.h"
#include "hosts/mystic.h"
#include "hosts/native.h"
#include "hosts/synchronet.h"
#include "hosts/wwiv.h"

namespace marvol::survey {
namespace {

// The table itself: a new host is one more row here, after its file pair.
const Host* const kHosts[] = {&kNativeHost, &kSynchronetHost, &kWwivHost, &kEnigmaHost,
                              &kMysticHost};

}  // namespace

std::span<const Host* const> hosts() { return kHosts; }

const Host& host_of(HostKind kind) {
  for (const Host* host : kHosts) {
    if (host->kind == kind) return *host;
  }
  return kNativeHost;
}

const Host* host_named(std::string_view name) {
  for (const Host* host : kHosts) {
    if (host->name == name) return host;
  }
  return nullptr;
}

std::string host_names() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kHosts); ++i) {
    // The last name is joined with " or ", the earlier ones with commas.
    if (i > 0) names += i + 1 == std::size(kHosts) ? " or " : ", ";
    names += kHosts[i]->name;
  }
  return names;
}

}  // namespace marvol::survey
