// Random bytes from the operating system's own source, fit for secrets.
#pragma once

#include <cstddef>

namespace tlmaper {

// Fills `size` bytes at `bytes`; false when the system gives none.
bool FillFromSystemRandom(unsigned char* bytes, size_t size);

}  // namespace tlmaper
