// Whether the console standard output goes to shows colours set by escape sequences.
#pragma once

namespace tlmaper {

// True when standard output is a console that takes colours (on Windows, once asked to
// take them); false when it goes to a file or a pipe.
bool StdoutTakesColours();

}  // namespace tlmaper
