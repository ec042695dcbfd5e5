/*
 * Turns text into a QR module grid with the qrcodegen library, then renders that grid either as
 * console lines of half-block characters or as JSON rows of '0' and '1'. Both renderings read
 * modules through IsDark, which treats anything off the grid as light, so the console's quiet zone
 * needs no stored padding.
 */
#include "live/qr_code.h"

#include <qrcodegen.hpp>

namespace tlmaper {
namespace {

// Light modules around the code; readers want a margin.
constexpr int QuietZone = 2;
constexpr size_t MaxTextBytes = 2953;

bool IsDark(const QrModules& code, int x, int y) {
  if (x < 0 || y < 0 || x >= code.size || y >= code.size) return false;
  return code
      .dark[static_cast<size_t>(y) * static_cast<size_t>(code.size) + static_cast<size_t>(x)];
}

}  // namespace

QrModules QrCodeOf(const std::string& text) {
  QrModules code;
  // The most the largest code holds of any text; the library would throw past it.
  if (text.size() > MaxTextBytes) return code;
  {
    // Low error correction keeps the code as small as it can be for the text.
    const qrcodegen::QrCode qr =
        qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::LOW);
    code.size = qr.getSize();
    code.dark.reserve(static_cast<size_t>(code.size) * static_cast<size_t>(code.size));
    for (int y = 0; y < code.size; ++y) {
      for (int x = 0; x < code.size; ++x) code.dark.push_back(qr.getModule(x, y));
    }
  }
  return code;
}

std::vector<std::string> QrConsoleLines(const QrModules& code, bool colours) {
  std::vector<std::string> lines;
  if (code.size == 0) return lines;
  const int first = -QuietZone;
  const int end = code.size + QuietZone;
  // Two module rows go into each text line. A 21-module code with a 2-module margin on each side
  // spans 25 rows and gives 13 lines; the last line's bottom half lies past the end and stays
  // dark.
  for (int y = first; y < end; y += 2) {
    // Bright white on black, so light modules print as foreground blocks.
    std::string line = colours ? "\x1b[97;40m" : "";
    for (int x = first; x < end; ++x) {
      const bool top = !IsDark(code, x, y);
      const bool bottom = y + 1 < end && !IsDark(code, x, y + 1);
      // Light is drawn and dark is left as background: two light halves give a full block, a light
      // top alone an upper half block, a light bottom alone a lower half block.
      line += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
    }
    if (colours) line += "\x1b[0m";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string QrJson(const QrModules& code) {
  std::string json = "{\"size\":" + std::to_string(code.size) + ",\"rows\":[";
  for (int y = 0; y < code.size; ++y) {
    json += y == 0 ? "\"" : ",\"";
    for (int x = 0; x < code.size; ++x) json += IsDark(code, x, y) ? '1' : '0';
    json += '"';
  }
  return json + "]}";
}

}  // namespace tlmaper
