// A QR code of a text, and the code drawn as lines of a console.
#pragma once

#include <string>
#include <vector>

namespace tlmaper {

// The modules of a QR code, a square of `size` rows of `size`, true where dark.
struct QrModules {
  int size = 0;
  std::vector<bool> dark;  // row after row
};

// The code of `text`, at the least error correction that fits and the most that fits
// the same size. Empty (size 0) for a text too long for any code.
QrModules QrCodeOf(const std::string& text);

// The code as console lines, two rows of modules to a line in half-block characters,
// with a quiet zone around it. The light modules are the drawn ones, so that on a dark
// console, without colours, it reads as printed on paper; `colours` pins the console's
// colours (light ink on black) so that it reads so on a light console too.
std::vector<std::string> QrConsoleLines(const QrModules& code, bool colours);

// The code as JSON: {"size":N,"rows":["0110...",...]}, 1 for dark.
std::string QrJson(const QrModules& code);

}  // namespace tlmaper
