// The computer's own addresses on the local network, where a phone beside it can reach
// the live map.
#pragma once

#include <string>
#include <vector>

namespace tlmaper {

// Every IPv4 address of the computer's network interfaces that are up, loopback
// excepted, in dotted form, each once, in the order the system lists them.
std::vector<std::string> LanAddresses();

// Whether `text` is an IPv4 address in plain dotted form (four numbers of 0 to 255, no
// leading zeros), and not a loopback or unspecified one.
bool IsLanAddressText(const std::string& text);

}  // namespace tlmaper
