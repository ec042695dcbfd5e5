/*
 * Walks the getifaddrs list and keeps the IPv4 entries of interfaces that are up and not loopback.
 * It turns each into dotted text, keeps those IsLanAddressText accepts and drops repeats. The list
 * is freed before returning.
 */
#include "live/lan_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace tlmaper {

std::vector<std::string> LanAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  // On failure the empty list is returned, and nothing needs freeing.
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    char text[INET_ADDRSTRLEN] = "";
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
    const std::string dotted = text;
    if (IsLanAddressText(dotted) &&
        std::find(addresses.begin(), addresses.end(), dotted) == addresses.end()) {
      addresses.push_back(dotted);
    }
  }
  freeifaddrs(list);
  return addresses;
}

}  // namespace tlmaper
