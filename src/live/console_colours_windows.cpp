/*
 * Asks the Windows console for its mode and, when needed, turns on escape-sequence processing so
 * colours show.
 */
#include "live/console_colours.h"

#include <windows.h>

namespace tlmaper {

bool StdoutTakesColours() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // Output sent to a file or a pipe has no console mode, so GetConsoleMode fails there.
  if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  return SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace tlmaper
