// Locks on a lock file: each slot held by one holder at a time, whichever open of the
// file holds it (two in one process exclude each other too), let go when released or
// when the file is closed; the text one holder writes is read by the others.
#include "base/file_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/run_binary.h"

namespace tlmaper::testing {
namespace {

using std::chrono::milliseconds;

TEST(FileLock, ASlotHasOneHolderAtATime) {
  ScratchDirectory dir;
  const std::string path = (dir / "world.notes.json.lock").string();
  auto first = std::make_unique<LockFile>();
  LockFile second;
  ASSERT_TRUE(OpenLockFile(path, *first));
  ASSERT_TRUE(OpenLockFile(path, second));

  ASSERT_TRUE(TakeLock(*first, LockSlot::NotesWriter, milliseconds(0)));
  EXPECT_FALSE(TakeLock(second, LockSlot::NotesWriter, milliseconds(50)));
  EXPECT_TRUE(TakeLock(second, LockSlot::Server, milliseconds(0))) << "another slot is free";
  ReleaseLock(*first, LockSlot::NotesWriter);
  EXPECT_TRUE(TakeLock(second, LockSlot::NotesWriter, milliseconds(0)));
  ReleaseLock(second, LockSlot::NotesWriter);

  // The server's slot and its text: read by the others, and let go when its file closes.
  ASSERT_TRUE(WriteLockText(second, "http://127.0.0.1:8642/"));
  EXPECT_EQ(ReadLockText(*first), "http://127.0.0.1:8642/");
  EXPECT_FALSE(TakeLock(*first, LockSlot::Server, milliseconds(0)));
  ASSERT_TRUE(WriteLockText(second, "x"));
  EXPECT_EQ(ReadLockText(*first), "x") << "a shorter text replaces the longer whole";
  LockFile third;
  ASSERT_TRUE(OpenLockFile(path, third));
  ASSERT_TRUE(TakeLock(third, LockSlot::NotesWriter, milliseconds(0)));
  first.reset();  // closing another open of the file keeps the locks of this one
  LockFile fourth;
  ASSERT_TRUE(OpenLockFile(path, fourth));
  EXPECT_FALSE(TakeLock(fourth, LockSlot::NotesWriter, milliseconds(0)));
  EXPECT_FALSE(TakeLock(fourth, LockSlot::Server, milliseconds(0)));
}

TEST(FileLock, ALockFileThatCannotBeMadeIsRefused) {
  ScratchDirectory dir;
  LockFile file;
  EXPECT_FALSE(OpenLockFile((dir / "missing" / "world.notes.json.lock").string(), file));
  EXPECT_FALSE(TakeLock(file, LockSlot::NotesWriter, milliseconds(0)));
  EXPECT_EQ(ReadLockText(file), "");
}

}  // namespace
}  // namespace tlmaper::testing
