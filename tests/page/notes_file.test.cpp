// The notes file on disk: missing, read, refused, and written whole in place of the old.
#include "page/notes_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_binary.h"

namespace tlmaper::testing {
namespace {
namespace fs = std::filesystem;

const NoteSet Reach{"Reach",
                    {Note{"Stormcrag", 296, 82, "Treasure under the rock", "treasure", 7}}};

constexpr int64_t Now = 1765432100000;

NotesFileRead Read(const fs::path& path, NoteSet& notes) {
  std::string problem;
  NotesRead read;
  const NotesFileRead outcome = ReadNotesFile(path.string(), Now, read, problem);
  // Notes are copied out only when the outcome is Read, so a refused read leaves the caller's set
  // as it was, which the refusal test relies on.
  if (outcome == NotesFileRead::Read) notes = read.notes;
  return outcome;
}

size_t EntriesIn(const fs::path& dir) {
  size_t entries = 0;
  // Every entry is counted, so a temporary file left beside the notes file would raise the count.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
  return entries;
}

TEST(NotesFile, AFileWrittenIsReadBackAndReplacedWhole) {
  ScratchDirectory dir;
  const fs::path path = dir / "world.notes.json";
  NoteSet notes;
  EXPECT_EQ(Read(path, notes), NotesFileRead::Missing);
  // The 100000 spaces make any leftover tail of the old file show up in the byte comparison that
  // follows.
  WriteFileBytes(path, std::string(100000, ' '));  // longer than the new file
  ASSERT_EQ(WriteNotesFile(path.string(), Reach), NotesFileWrite::Written);
  EXPECT_EQ(ReadFileBytes(path), NotesJson(Reach));
  EXPECT_EQ(Read(path, notes), NotesFileRead::Read);
  EXPECT_EQ(notes, Reach);
  // The scratch directory should hold only the notes file after the write.
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
}

TEST(NotesFile, NotesSetAsideAreWrittenBackAsTheyWere) {
  ScratchDirectory dir;
  const fs::path path = dir / "world.notes.json";
  // The reader sets this note aside instead of reading it, and it must come back as exactly this
  // string after a read, a write and a second read.
  const std::string odd =
      R"({"updated":9007199254740992,"name":"Far","x":1,"y":2,"text":"later","mark":""})";
  WriteFileBytes(path, R"({"format":"tlmaper-notes","version":1,"world":"Reach","notes":[)" + odd +
                           R"(,{"name":"Stormcrag","x":296,"y":82,"text":"Treasure under )"
                           R"(the rock","mark":"treasure","updated":7}]})");
  NotesRead read;
  std::string problem;
  ASSERT_EQ(ReadNotesFile(path.string(), Now, read, problem), NotesFileRead::Read) << problem;
  EXPECT_EQ(read.notes, Reach);
  ASSERT_EQ(read.setAside.size(), 1u);
  EXPECT_EQ(read.setAside[0].json, odd);
  // A new note is added so that the rewrite differs from the file that was read, while the
  // set-aside note still goes through unchanged.
  read.notes.notes.push_back(Note{"Gull Rock", 1, 1, "Birds", "", 8});
  ASSERT_EQ(WriteNotesFile(path.string(), read.notes, read.setAside), NotesFileWrite::Written);
  NotesRead again;
  ASSERT_EQ(ReadNotesFile(path.string(), Now, again, problem), NotesFileRead::Read);
  EXPECT_EQ(again.notes, read.notes);
  ASSERT_EQ(again.setAside.size(), 1u);
  EXPECT_EQ(again.setAside[0].json, odd);
}

TEST(NotesFile, WhatIsNoNotesFileIsRefusedAndLeftAsItIs) {
  struct Case {
    std::string what, bytes;
    bool folder = false;
  };
  const Case cases[] = {
      {"empty", ""},
      {"broken", "{\"format\":\"tlmaper-notes\",\"version\":1,\"notes\":[{]}"},
      {"another format", "{\"format\":\"other\",\"version\":1,\"notes\":[]}"},
      {"a folder", "", true},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    const fs::path path = dir / "world.notes.json";
    if (c.folder) {
      fs::create_directory(path);
    } else {
      WriteFileBytes(path, c.bytes);
    }
    // The set starts as Reach so a refused read can be seen to change nothing.
    NoteSet notes = Reach;
    EXPECT_EQ(Read(path, notes), NotesFileRead::Unreadable) << c.what;
    EXPECT_EQ(notes, Reach) << c.what;
    // A folder has no bytes to compare, so only file cases check that the contents stayed.
    if (!c.folder) {
      EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.what;
    }
  }
}

TEST(NotesFile, AWriteThatCannotBeMadeFailsAndKeepsWhatIsThere) {
  ScratchDirectory dir;
  fs::create_directory(dir / "folder.notes.json");
  // The target is a directory, so the write must fail and leave the directory in place.
  EXPECT_EQ(WriteNotesFile((dir / "folder.notes.json").string(), Reach), NotesFileWrite::Failed);
  EXPECT_TRUE(fs::is_directory(dir / "folder.notes.json"));
  // The parent folder does not exist, so this write fails too.
  EXPECT_EQ(WriteNotesFile((dir / "missing" / "world.notes.json").string(), Reach),
            NotesFileWrite::Failed);
  // Only the folder made above remains, so neither failed write left a file behind.
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(NotesFile, TheFileReplacedKeepsItsModeAndOwnerAndAReadOnlyOneIsLeft) {
  ScratchDirectory dir;
  const fs::path path = dir / "world.notes.json";
  WriteFileBytes(path, "old");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  // Changing the owner to other ids needs root, so the owner is checked only then and the mode
  // always.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 4321, 4322), 0);
  }
  ASSERT_EQ(WriteNotesFile(path.string(), Reach), NotesFileWrite::Written);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
  // sticky bits, so 0600 means the mode set above survived the replacement.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
  }

  // No one may write a file of mode 444: it is left as it was, with no temporary file.
  WriteFileBytes(path, "kept");
  // This gives mode 0444, which the next call must report as ReadOnly without touching the file.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(WriteNotesFile(path.string(), Reach), NotesFileWrite::ReadOnly);
  EXPECT_EQ(ReadFileBytes(path), "kept");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace tlmaper::testing
