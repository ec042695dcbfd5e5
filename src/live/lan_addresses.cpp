/*
 * Checks dotted IPv4 text by hand, one part at a time, and refuses a first part of 0 or 127.
 */
#include "live/lan_addresses.h"

namespace tlmaper {

bool IsLanAddressText(const std::string& text) {
  int numbers[4] = {};
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && (at >= text.size() || text[at++] != '.')) return false;
    const size_t start = at;
    int value = 0;
    // At most three digits are read per part, so in "1234.1.1.1" the part stops at 123 and the '4'
    // fails the dot check.
    while (at < text.size() && at - start < 3 && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at++] - '0');
    }
    const size_t digits = at - start;
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return false;
    numbers[part] = value;
  }
  return at == text.size() && numbers[0] != 0 && numbers[0] != 127;
}

}  // namespace tlmaper
