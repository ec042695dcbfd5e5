/*
 * Fills the buffer from getrandom, looping since one call may return fewer bytes than asked.
 */
#include "live/system_random.h"

#include <sys/random.h>

#include <cerrno>

namespace tlmaper {

bool FillFromSystemRandom(unsigned char* bytes, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(bytes + filled, size - filled, 0);
    // Retries after a signal interrupt.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace tlmaper
