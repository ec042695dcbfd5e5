// Locks that processes on one machine take on a file, to take turns at something (such
// as writing the notes file beside a save) or to say that something is under way (such
// as a live map being served). A lock file holds slots, each locked by one holder at a
// time, and a short text its holder writes for others to read. The locks end with the
// holder: when it closes the file, or when its process ends however it ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tlmaper {

enum class LockSlot {
  NotesWriter,  // reads, merges and writes the notes file
  Server,       // serves the save live; the text says where
};

struct LockFile {
  intptr_t handle = -1;  // the descriptor (POSIX) or HANDLE (Windows); -1 when not open

  LockFile() = default;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();
};

// Opens the lock file at `path`, made when missing; false when it cannot be.
bool OpenLockFile(const std::string& path, LockFile& file);

// Takes `slot`, waiting up to `wait` for its holder to let it go; false when it stays
// held (or the file is not open).
bool TakeLock(LockFile& file, LockSlot slot, std::chrono::milliseconds wait);

void ReleaseLock(LockFile& file, LockSlot slot);

// The text of the file, and the text put in its place (at most a few hundred bytes).
std::string ReadLockText(LockFile& file);
bool WriteLockText(LockFile& file, const std::string& text);

}  // namespace tlmaper
