#include "base/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace tlmaper {
namespace {

// Each slot is one byte far past the text, so that locking never touches what is read.
constexpr off_t SlotBase = off_t{1} << 30;

// A lock of the open file itself rather than of the process, where the system has one,
// so that two descriptors of one process exclude each other and closing one does not
// end the locks of the other.
#ifdef F_OFD_SETLK
constexpr int SetLock = F_OFD_SETLK;
#else
constexpr int SetLock = F_SETLK;
#endif

bool SetSlot(int descriptor, LockSlot slot, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = SlotBase + static_cast<off_t>(slot);
  lock.l_len = 1;
  return fcntl(descriptor, SetLock, &lock) == 0;
}

constexpr size_t MostText = 512;

}  // namespace

LockFile::~LockFile() {
  if (handle >= 0) close(static_cast<int>(handle));
}

bool OpenLockFile(const std::string& path, LockFile& file) {
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (descriptor < 0) return false;
  file.handle = descriptor;
  return true;
}

bool TakeLock(LockFile& file, LockSlot slot, std::chrono::milliseconds wait) {
  if (file.handle < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (SetSlot(static_cast<int>(file.handle), slot, F_WRLCK)) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ReleaseLock(LockFile& file, LockSlot slot) {
  if (file.handle >= 0) SetSlot(static_cast<int>(file.handle), slot, F_UNLCK);
}

std::string ReadLockText(LockFile& file) {
  if (file.handle < 0) return {};
  char text[MostText];
  const ssize_t length = pread(static_cast<int>(file.handle), text, sizeof text, 0);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

bool WriteLockText(LockFile& file, const std::string& text) {
  if (file.handle < 0 || text.size() > MostText) return false;
  const int descriptor = static_cast<int>(file.handle);
  return ftruncate(descriptor, 0) == 0 &&
         pwrite(descriptor, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace tlmaper
