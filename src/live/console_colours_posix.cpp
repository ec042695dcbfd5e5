/*
 * Reports colours only when standard output is a terminal and TERM is set to something other than
 * "dumb".
 */
#include "live/console_colours.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace tlmaper {

bool StdoutTakesColours() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && term && std::string_view(term) != "dumb";
}

}  // namespace tlmaper
