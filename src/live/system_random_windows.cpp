// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "live/system_random.h"

namespace tlmaper {

bool FillFromSystemRandom(unsigned char* bytes, size_t size) {
  // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG draws from the system's preferred
  // generator; a status of zero means success.
  return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

}  // namespace tlmaper
