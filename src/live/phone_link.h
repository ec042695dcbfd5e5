// What the computer's page is told to open the map on a phone: the links for the local
// network, each carrying the secret, and the first one's QR code.
#pragma once

#include <string>
#include <vector>

namespace tlmaper {

// Served on loopback alone; with no link when the local network is not served.
inline constexpr const char* PhoneLinkPath = "/phone-link";

// {"links":["http://...",...],"qr":{"size":N,"rows":[...]}}
std::string PhoneLinkJson(const std::vector<std::string>& links);

}  // namespace tlmaper
