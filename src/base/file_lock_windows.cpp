/*
 * Windows side of the lock file. Each slot is an exclusive one-byte range lock taken with
 * LockFileEx without blocking, and it is tried again every 5 ms until the wait runs out. The text
 * is read and replaced at offset 0 through OVERLAPPED positions. The handle field holds the HANDLE
 * cast to intptr_t, and -1 means the file is not open.
 */
#include "base/file_lock.h"

#include <windows.h>

#include <thread>

#include "base/platform_files.h"

namespace tlmaper {
namespace {

// Each slot is one byte far past the text, so that locking never touches what is read
// (a lock on Windows keeps other handles from reading the bytes it covers).
constexpr DWORD SlotBase = DWORD{1} << 30;
// Reads and writes of the text never go past this many bytes, so the text stays far below the slot
// bytes.
constexpr DWORD MostText = 512;

HANDLE HandleOf(const LockFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

// Only the low 32 bits of the offset are set, which is enough for the text at 0 and the slots just
// past 1 GiB.
OVERLAPPED At(DWORD offset) {
  OVERLAPPED place = {};
  place.Offset = offset;
  return place;
}

OVERLAPPED SlotPlace(LockSlot slot) {
  return At(SlotBase + static_cast<DWORD>(slot));
}

}  // namespace

LockFile::~LockFile() {
  if (handle != -1) CloseHandle(HandleOf(*this));
}

bool OpenLockFile(const std::string& path, LockFile& file) {
  const HANDLE handle = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  file.handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

bool TakeLock(LockFile& file, LockSlot slot, std::chrono::milliseconds wait) {
  if (file.handle == -1) return false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED place = SlotPlace(slot);
    // With LOCKFILE_FAIL_IMMEDIATELY a held slot fails at once instead of blocking, so the loop
    // below controls how long it waits.
    if (LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &place)) {
      return true;
    }
    const DWORD error = GetLastError();
    // Only errors that mean the range is held by someone else are retried; any other error ends
    // the attempt at once.
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ReleaseLock(LockFile& file, LockSlot slot) {
  if (file.handle == -1) return;
  OVERLAPPED place = SlotPlace(slot);
  UnlockFileEx(HandleOf(file), 0, 1, 0, &place);
}

std::string ReadLockText(LockFile& file) {
  if (file.handle == -1) return {};
  char text[MostText];
  DWORD length = 0;
  OVERLAPPED place = At(0);
  // Reads up to MostText bytes from offset 0; a longer file is cut off there, and a failed read
  // gives an empty text.
  if (!ReadFile(HandleOf(file), text, MostText, &length, &place)) return {};
  return std::string(text, length);
}

bool WriteLockText(LockFile& file, const std::string& text) {
  if (file.handle == -1 || text.size() > MostText) return false;
  const HANDLE handle = HandleOf(file);
  LARGE_INTEGER start = {};
  DWORD written = 0;
  OVERLAPPED place = At(0);
  // Moves to the start and sets the end there, which empties the file before the new text is
  // written at offset 0, so no tail of a longer old text is left behind.
  return SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && SetEndOfFile(handle) &&
         WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, &place) &&
         written == text.size();
}

}  // namespace tlmaper
