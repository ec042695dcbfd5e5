// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include "live/lan_addresses.h"

#include <algorithm>
#include <vector>

namespace tlmaper {

std::vector<std::string> LanAddresses() {
  std::vector<std::string> addresses;
  // Only unicast addresses are read, so the anycast, multicast and DNS server lists are left out
  // of the reply.
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  // The list's size is known only once asked for; it may grow between two calls.
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // Each call that overflows writes the size it needs into `size`. Three tries let the list grow
  // twice between calls; after a third overflow the result is not NO_ERROR and the list comes back
  // empty.
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_INET, flags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return addresses;
  // The buffer holds a linked list of adapters, each with its own linked list of unicast
  // addresses, and both are walked.
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
       adapter = adapter->Next) {
    // Loopback is judged here by adapter type, and again by IsLanAddressText for any 127 address.
    if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
      continue;
    }
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      const sockaddr* address = unicast->Address.lpSockaddr;
      if (!address || address->sa_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN] = "";
      const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
      if (!inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) continue;
      const std::string dotted = text;
      // Repeats across adapters are dropped, so the first one in system order is kept.
      if (IsLanAddressText(dotted) &&
          std::find(addresses.begin(), addresses.end(), dotted) == addresses.end()) {
        addresses.push_back(dotted);
      }
    }
  }
  return addresses;
}

}  // namespace tlmaper
