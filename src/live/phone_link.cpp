#include "live/phone_link.h"

#include "live/qr_code.h"

namespace tlmaper {

std::string PhoneLinkJson(const std::vector<std::string>& links) {
  // The links hold digits, dots, colons, slashes, a '?', a '=' and letters: nothing that
  // JSON would escape.
  std::string json = "{\"links\":[";
  for (size_t i = 0; i < links.size(); ++i) json += (i ? ",\"" : "\"") + links[i] + "\"";
  json += "],\"qr\":";
  json += QrJson(links.empty() ? QrModules{} : QrCodeOf(links.front()));
  return json + "}";
}

}  // namespace tlmaper
