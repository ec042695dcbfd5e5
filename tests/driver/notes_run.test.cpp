// Whole runs with a notes file beside the save: its notes in the page, and a file that
// cannot be read reported, left out of the page and left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "page/notes.h"
#include "support/run_binary.h"

namespace tlmaper::testing {
namespace {
namespace fs = std::filesystem;

// A save of the world Reach, with the player at 3,4 and one island.
const std::string Save = SaveXml(
    "<PlayerData X=\"3\" Y=\"4\" WorldName=\"Reach\"/>"
    "<Islands><IslandData Name=\"Stormcrag\" X=\"10\" Y=\"20\" Difficulty=\"3\"/></Islands>");

// The opening tag of the page's notes block; NotesBlock returns the text between it and the next
// closing script tag.
constexpr std::string_view BlockStart = "<script type=\"text/plain\" id=\"notes-list\">";

// The text of the page's notes block; "(no block)" when the page has none.
std::string NotesBlock(const std::string& page) {
  // When the page has no closing tag, the length wraps and substr returns everything after the
  // opening tag.
  const size_t start = page.find(BlockStart);
  if (start == std::string::npos) return "(no block)";
  const size_t text = start + BlockStart.size();
  return page.substr(text, page.find("</script>", text) - text);
}

// A compact notes file for Reach, with the given note texts joined into its list.
std::string NotesFileOf(const std::string& notes) {
  return "{\"format\":\"tlmaper-notes\",\"version\":1,\"world\":\"Reach\",\"notes\":[" + notes +
         "]}";
}

// Every note built here has the same name and position, so several of them in one file merge into
// the one with the latest updated time.
std::string NoteOf(const std::string& text, const std::string& updated = "5") {
  return "{\"name\":\"Stormcrag\",\"x\":296,\"y\":82,\"text\":\"" + text +
         "\",\"mark\":\"danger\",\"updated\":" + updated + "}";
}

TEST(NotesInThePage, TheNotesBesideTheSaveAreInThePage) {
  ScratchDirectory dir;
  fs::create_directory(dir / "saves");
  // The save's stem is world, so the notes file read is world.notes.json, found in the same
  // folder.
  WriteFileBytes(dir / "saves" / "world.day2.xml", Save);
  // Spaced out, with a member the tool does not know and two older copies of the note.
  const std::string file =
      "{ \"format\": \"tlmaper-notes\", \"version\": 1, \"world\": \"Reach\",\n"
      "  \"extra\": true, \"notes\": [ " +
      NoteOf("Old", "4") + ",\n " + NoteOf("Rocks", "9") + ", " + NoteOf("Older", "1") + " ] }\n";
  // The three copies have times 4, 9 and 1, so merging keeps only Rocks at 9. The block holds the
  // compact form, without the unknown member or the spacing.
  WriteFileBytes(dir / "saves" / "world.notes.json", file);
  const RunResult run = RunTool({"saves/world.day2.xml"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // A readable notes file causes no output on either stream.
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(NotesBlock(ReadFileBytes(dir / "saves" / "world.html")),
            NotesFileOf(NoteOf("Rocks", "9")));
  EXPECT_EQ(ReadFileBytes(dir / "saves" / "world.notes.json"), file) << "the file is only read";

  // Without the file the block is empty.
  fs::remove(dir / "saves" / "world.notes.json");
  ASSERT_EQ(RunTool({"saves/world.day2.xml"}, dir.path()).status, 0);
  EXPECT_EQ(NotesBlock(ReadFileBytes(dir / "saves" / "world.html")), "");
}

// A note text holding a closing script tag, an ampersand and a comment opener must not end the
// block or add a script element.
TEST(NotesInThePage, TextThatLooksLikeMarkupCannotLeaveItsBlock) {
  ScratchDirectory dir;
  WriteFileBytes(dir / "world.xml", Save);
  WriteFileBytes(dir / "world.notes.json",
                 NotesFileOf(NoteOf("</script><script>alert(1)</script> & <!--")));
  ASSERT_EQ(RunTool({"world.xml"}, dir.path()).status, 0);
  const std::string page = ReadFileBytes(dir / "world.html");
  const std::string block = NotesBlock(page);
  EXPECT_EQ(block, NotesFileOf(NoteOf("\\u003c/script\\u003e\\u003cscript\\u003ealert(1)"
                                      "\\u003c/script\\u003e \\u0026 \\u003c!--")));
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  NoteSet notes;
  std::string problem;
  // Parsed again, the escaped block gives back the exact original text.
  ASSERT_TRUE(ParseNotes(block, notes, problem)) << problem;
  EXPECT_EQ(notes.notes.at(0).text, "</script><script>alert(1)</script> & <!--");
}

// Each unreadable notes file still gives status 0 and one warning. The map and page are written
// with an empty notes block, and the notes file or folder stays untouched.
TEST(NotesInThePage, ANotesFileThatCannotBeReadIsReportedAndLeftAsItIs) {
  struct Case {
    std::string what, bytes;
    bool folder = false;
  };
  const Case cases[] = {
      {"not JSON", "{\"format\":\"tlmaper-notes\",\"version\":1,\"notes\":[{\"name\":"},
      {"empty", ""},
      {"another format", "{\"format\":\"notes\",\"version\":1,\"notes\":[]}"},
      {"another version", "{\"format\":\"tlmaper-notes\",\"version\":2,\"notes\":[]}"},
      {"not UTF-8", NotesFileOf(NoteOf("\xFF"))},
      {"a folder", "", true},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    fs::create_directory(dir / "saves");
    WriteFileBytes(dir / "saves" / "world.xml", Save);
    const fs::path notesPath = dir / "saves" / "world.notes.json";
    // The folder case puts a directory where the notes file would be.
    if (c.folder) {
      fs::create_directory(notesPath);
    } else {
      WriteFileBytes(notesPath, c.bytes);
    }
    const RunResult run = RunTool({"saves/world.xml"}, dir.path());
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err,
              "Warning: cannot read the notes in saves/world.notes.json, the page is written "
              "without them\n")
        << c.what;
    EXPECT_EQ(NotesBlock(ReadFileBytes(dir / "saves" / "world.html")), "") << c.what;
    EXPECT_TRUE(fs::exists(dir / "saves" / "world.bmp")) << c.what;
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(notesPath)) << c.what;
    } else {
      EXPECT_EQ(ReadFileBytes(notesPath), c.bytes) << c.what;
    }
  }
}

TEST(NotesInThePage, ANoteThatBreaksARuleIsNamedAndTheOthersAreInThePage) {
  ScratchDirectory dir;
  WriteFileBytes(dir / "world.xml", Save);
  // A note whose text holds a lone high surrogate; it is kept, with that escape turned into a
  // replacement character.
  const std::string lone =
      "{\"name\":\"Tern\",\"x\":0,\"y\":0,\"text\":\"\\ud800 lone\",\"mark\":\"\",\"updated\":2}";
  // The start of a note on Gull, with no updated member; it is completed twice below with two
  // different times.
  const std::string gull = "{\"name\":\"Gull\",\"x\":1,\"y\":-2,\"text\":\"\",\"mark\":\"\",";
  // The list holds Gull at 2^53, Rocks, Gull at 9e15, a note with a 2001-character text, a note
  // with a 1001-character name, the number 7, and the lone-surrogate note.
  const std::string file =
      NotesFileOf(gull + "\"updated\":9007199254740992}," + NoteOf("Rocks") + "," + gull +
                  "\"updated\":9000000000000000}," + NoteOf(std::string(2001, 'x')) + "," +
                  "{\"name\":\"" + std::string(1001, 'n') +
                  "\",\"x\":1,\"y\":1,\"text\":\"\",\"mark\":\"\",\"updated\":1}," + "7," + lone);
  WriteFileBytes(dir / "world.notes.json", file);
  const RunResult run = RunTool({"world.xml"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // The bound of a time is a day past the clock.
  const std::string err = std::regex_replace(run.err, std::regex("to [0-9]{13} "), "to T ");
  const std::string head = "Warning: world.notes.json: ", tail = "; the other notes are kept\n";
  const std::string late =
      "is set aside, since its time is not a whole number of milliseconds from 1970 to T "
      "(a day from now)";
  // Warnings come in list order, one line each: both Gull notes are late, the long text and the
  // long name are too long, and the sixth list entry is no object. The long name is shown by its
  // first 80 characters.
  EXPECT_EQ(err, head + "the note on Gull at 1,-2 " + late + tail + head +
                     "the note on Gull at 1,-2 " + late + tail + head +
                     "the note on Stormcrag at 296,82 is set aside, since its text is longer than "
                     "2000 characters" +
                     tail + head + "the note on " + std::string(80, 'n') +
                     " at 1,1 is set aside, since its name is longer than 1000 characters" + tail +
                     head + "note 6 is set aside, since it is not an object" + tail);
  // Rocks survives because its key-mate with the long text was set aside; the lone note follows
  // with U+FFFD in place of the escape.
  EXPECT_EQ(NotesBlock(ReadFileBytes(dir / "world.html")),
            NotesFileOf(NoteOf("Rocks") + "," +
                        std::regex_replace(lone, std::regex("\\\\ud800"), "\xEF\xBF\xBD")));
  EXPECT_EQ(ReadFileBytes(dir / "world.notes.json"), file) << "the file is only read";
}

// A file whose world does not match the save's is used for none of its notes, with a warning and
// status 0.
TEST(NotesInThePage, ANotesFileOfAnotherWorldIsNamedAndLeftOutOfThePage) {
  struct Case {
    std::string what, world, warning, block;
  };
  // The page gets the file's world and none of its notes, so that it can say why.
  const Case cases[] = {
      {"another world", "\"world\":\"Other Sea\",",
       "Warning: world.notes.json holds notes of the world \"Other Sea\", not of \"Reach\"; it is "
       "left as it is and the page is written without them\n",
       "{\"format\":\"tlmaper-notes\",\"version\":1,\"world\":\"Other Sea\",\"notes\":[]}"},
      {"no world", "",
       "Warning: world.notes.json holds notes of no world it names, not of \"Reach\"; it is left "
       "as it is and the page is written without them\n",
       "{\"format\":\"tlmaper-notes\",\"version\":1,\"world\":\"\",\"notes\":[]}"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    WriteFileBytes(dir / "world.xml", Save);
    // The world member is spliced in before the notes list, or left out entirely in the no-world
    // case.
    const std::string file = "{\"format\":\"tlmaper-notes\",\"version\":1," + c.world +
                             "\"notes\":[" + NoteOf("a") + "]}";
    WriteFileBytes(dir / "world.notes.json", file);
    const RunResult run = RunTool({"world.xml"}, dir.path());
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err, c.warning) << c.what;
    EXPECT_EQ(NotesBlock(ReadFileBytes(dir / "world.html")), c.block) << c.what;
    // The notes file is only read, even when it belongs to another world.
    EXPECT_EQ(ReadFileBytes(dir / "world.notes.json"), file) << c.what;
  }
}

// A template with no [NOTES] placeholder: a notes file beside the save changes nothing in the page
// and draws no warning.
TEST(NotesInThePage, ATemplateWithoutTheNotesBlockIsFilledAsWithoutNotes) {
  // [NOTE] and [notes] are near misses meant to stay as written, so placeholders match only
  // exactly.
  const std::string custom =
      "<h1>[WORLDNAME]</h1>[PLAYERX],[PLAYERY] [NOTE] [notes] [ISLANDNAMELAYER]";
  // Indexed by the bool, so pages[0] is without notes and pages[1] with them.
  std::string pages[2];
  for (const bool withNotes : {false, true}) {
    ScratchDirectory dir;
    WriteFileBytes(dir / "world.xml", Save);
    WriteFileBytes(dir / "template.html", custom);
    if (withNotes) WriteFileBytes(dir / "world.notes.json", NotesFileOf(NoteOf("[NOTES]")));
    const RunResult run = RunTool({"world.xml"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    pages[withNotes] = ReadFileBytes(dir / "world.html");
  }
  EXPECT_EQ(pages[1], pages[0]);
  // The world name and the player position are filled in; the near-miss placeholders stay.
  EXPECT_NE(pages[0].find("<h1>Reach</h1>3,4 [NOTE] [notes] "), std::string::npos) << pages[0];

  // Where the block is, the notes are filled in last: placeholders in their texts stay.
  ScratchDirectory dir;
  WriteFileBytes(dir / "world.xml", Save);
  // Both [NOTES] occurrences are replaced, and a placeholder inside a note text is not, since the
  // notes go in after the other placeholders.
  WriteFileBytes(dir / "template.html", "[NOTES]|[WORLDNAME]|[NOTES]");
  const std::string notes = NotesFileOf(NoteOf("[WORLDNAME] [SIZE] [NOTES]"));
  WriteFileBytes(dir / "world.notes.json", notes);
  ASSERT_EQ(RunTool({"world.xml"}, dir.path()).status, 0);
  // Here the compact file has no <, > or &, so its script-safe form is the file text itself.
  EXPECT_EQ(ReadFileBytes(dir / "world.html"), notes + "|Reach|" + notes);
}

// A save whose own name is that of its notes file is not read as notes, draws no warning, and is
// left unchanged.
TEST(NotesInThePage, NoNotesAreReadFromASaveNamedLikeTheNotesFile) {
  ScratchDirectory dir;
  WriteFileBytes(dir / "world.notes.json", Save);
  const RunResult run = RunTool({"world.notes.json"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(NotesBlock(ReadFileBytes(dir / "world.html")), "");
  EXPECT_EQ(ReadFileBytes(dir / "world.notes.json"), Save);
}

}  // namespace
}  // namespace tlmaper::testing
