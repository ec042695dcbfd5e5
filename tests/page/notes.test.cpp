// The notes' JSON form: what is read and what is refused, merging, and the text written
// for the file and for the page.
#include "page/notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tlmaper {
namespace {

// A complete note with a mark and a millisecond time; it is used as a valid entry throughout.
const std::string Stormcrag =
    R"({"name":"Stormcrag","x":296,"y":82,"text":"Treasure under the rock","mark":"treasure","updated":1765432100000})";

// Passing an empty world leaves the world member out of the file.
std::string FileOf(const std::string& notes, const std::string& world = R"("world":"Reach",)") {
  return R"({"format":"tlmaper-notes","version":1,)" + world + R"("notes":[)" + notes + "]}";
}

// A note as JSON, with `member` (such as `"x":1.5`) in place of the one of its name.
std::string NoteWith(const std::string& name, const std::string& member) {
  // It finds "name":, then the first comma or closing brace after that member's colon, and
  // replaces the member from key to value end. NoteWith("x", "\"x\":1.5") turns "x":1 into
  // "x":1.5. This only holds because no value in the base note has a comma.
  std::string note = R"({"name":"N","x":1,"y":2,"text":"t","mark":"","updated":5})";
  const size_t start = note.find("\"" + name + "\":");
  const size_t end = note.find_first_of(",}", note.find(':', start));
  return note.replace(start, end - start, member);
}

std::string Repeated(const std::string& piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

NoteSet Parsed(const std::string& text) {
  NoteSet notes;
  std::string problem;
  // On failure the problem text and the first 300 characters of the input are printed.
  EXPECT_TRUE(ParseNotes(text, notes, problem)) << problem << "\n" << text.substr(0, 300);
  return notes;
}

// A note with an empty mark.
Note MakeNote(std::string name, int32_t x, int32_t y, std::string text, int64_t updated) {
  return Note{std::move(name), x, y, std::move(text), "", updated};
}

TEST(Notes, TheFileFormReadsAndIsWrittenBackAsItWas) {
  const std::string file = FileOf(Stormcrag + "," + NoteWith("mark", R"("mark":"done")"));
  const NoteSet notes = Parsed(file);
  EXPECT_EQ(notes.world, "Reach");
  ASSERT_EQ(notes.notes.size(), 2u);
  EXPECT_EQ(notes.notes[0],
            (Note{"Stormcrag", 296, 82, "Treasure under the rock", "treasure", 1765432100000}));
  // Written back, the set gives the same text byte for byte, with members and notes in the same
  // order as read.
  EXPECT_EQ(NotesJson(notes), file);
}

TEST(Notes, EdgesOfTheRulesAreAccepted) {
  const std::string emoji = "\xF0\x9F\x8C\x8A";  // one code point, four bytes
  struct Case {
    std::string what, text;
    Note note;
  };
  // The signed 32-bit limits, an empty name and text, and time 0 are all accepted.
  const Case cases[] = {
      {"the 32-bit corners and the earliest time",
       FileOf(R"({"name":"","x":-2147483648,"y":2147483647,"text":"","mark":"","updated":0})"),
       {"", INT32_MIN, INT32_MAX, "", "", 0}},
      {"a name of 1000 characters",
       FileOf(NoteWith("name", "\"name\":\"" + Repeated("é", 1000) + "\"")),
       {Repeated("é", 1000), 1, 2, "t", "", 5}},
      {"2000 characters of four bytes each",
       FileOf(NoteWith("text", "\"text\":\"" + Repeated(emoji, 2000) + "\"")),
       {"N", 1, 2, Repeated(emoji, 2000), "", 5}},
      {"escapes, a surrogate pair and NUL",
       FileOf(NoteWith("text", R"("text":"\ud83c\udf0a\u0000\"<\n")")),
       {"N", 1, 2, emoji + std::string("\0\"<\n", 4), "", 5}},
      {"no world, members unknown, white space, a byte-order mark",
       "\xEF\xBB\xBF {\"version\" : 1, \"more\": [1], \"format\": \"tlmaper-notes\", \"notes\": "
       "[ " +
           NoteWith("mark", R"("colour":"red", "mark":"")") + " ] }",
       {"N", 1, 2, "t", "", 5}},
  };
  for (const Case& c : cases) {
    const NoteSet notes = Parsed(c.text);
    ASSERT_FALSE(notes.notes.empty()) << c.what;
    EXPECT_EQ(notes.notes[0], c.note) << c.what;
  }
}

TEST(Notes, AnythingElseIsRefusedWhole) {
  struct Case {
    std::string what, text, problem;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{\"format\":", "not valid JSON"},
      {"empty", "", "not valid JSON"},
      {"text that is not UTF-8", FileOf(NoteWith("text", "\"text\":\"\xC3\x28\"")),
       "not valid JSON"},
      {"a list", "[" + Stormcrag + "]", "not a JSON object"},
      {"another format", R"({"format":"notes","version":1,"notes":[]})", "its format is not"},
      {"no format", R"({"version":1,"notes":[]})", "its format is not"},
      {"version 2", R"({"format":"tlmaper-notes","version":2,"notes":[]})", "its version is not 1"},
      {"version as text", R"({"format":"tlmaper-notes","version":"1","notes":[]})", "version"},
      {"version 1.0", R"({"format":"tlmaper-notes","version":1.0,"notes":[]})", "version"},
      {"a world that is a number", FileOf("", R"("world":3,)"), "its world is not a text"},
      {"no notes", R"({"format":"tlmaper-notes","version":1})", "no list of notes"},
      {"notes not a list", R"({"format":"tlmaper-notes","version":1,"notes":{}})", "no list"},
      {"a note that is a number", FileOf(Stormcrag + ",7"), "note 2: it is not an object"},
      {"no name", FileOf(NoteWith("name", R"("nom":"N")")), "note 1: its name"},
      {"a name that is a number", FileOf(NoteWith("name", R"("name":5)")), "its name"},
      {"x as text", FileOf(NoteWith("x", R"("x":"1")")), "its position"},
      {"x with a fraction", FileOf(NoteWith("x", R"("x":1.5)")), "its position"},
      {"x past 32 bits", FileOf(NoteWith("x", R"("x":2147483648)")), "its position"},
      {"y below 32 bits", FileOf(NoteWith("y", R"("y":-2147483649)")), "its position"},
      {"y missing", FileOf(NoteWith("y", R"("z":2)")), "its position"},
      {"2001 characters", FileOf(NoteWith("text", "\"text\":\"" + Repeated("é", 2001) + "\"")),
       "the note on N at 1,2: its text is longer than 2000 characters"},
      {"1001 characters of name",
       FileOf(NoteWith("name", "\"name\":\"" + Repeated("é", 1001) + "\"")),
       "its name is longer than 1000 characters"},
      {"text null", FileOf(NoteWith("text", R"("text":null)")), "its text"},
      {"an unknown mark", FileOf(NoteWith("mark", R"("mark":"Treasure")")), "its mark"},
      {"no mark", FileOf(NoteWith("mark", R"("sign":"")")), "its mark"},
      {"a time before 1970", FileOf(NoteWith("updated", R"("updated":-1)")), "its time"},
      {"a time past 2^53", FileOf(NoteWith("updated", R"("updated":9007199254740993)")),
       "its time"},
      {"a time with a fraction", FileOf(NoteWith("updated", R"("updated":5.5)")), "its time"},
      {"a time as text", FileOf(NoteWith("updated", R"("updated":"5")")), "its time"},
      {"20001 notes", FileOf(Repeated(Stormcrag + ",", 20000) + Stormcrag),
       "more than 20000 notes"},
  };
  for (const Case& c : cases) {
    // Filled in before each call, so that a refusal can be checked to leave its output untouched.
    NoteSet notes{"kept", {MakeNote("kept", 0, 0, "", 1)}};
    std::string problem;
    EXPECT_FALSE(ParseNotes(c.text, notes, problem)) << c.what;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    EXPECT_EQ(notes.notes.size(), 1u) << c.what << ": the notes given are left as they were";
  }
}

// The fixed clock, in milliseconds, passed to ReadNotes.
constexpr int64_t Now = 1765432100000;

// Where ParseNotes refuses the whole file, ReadNotes sets only the faulty note aside and keeps the
// rest. placed marks a note whose position could be read.
TEST(Notes, ANoteThatBreaksARuleIsSetAsideAndTheOthersAreKept) {
  struct Case {
    std::string what, note;
    bool placed, tooLong;
  };
  const Case cases[] = {
      {"a time past what a page holds", NoteWith("updated", R"("updated":9007199254740992)"), true,
       false},
      {"a time more than a day ahead",
       NoteWith("updated", "\"updated\":" + std::to_string(Now + NoteTimeAhead + 1)), true, false},
      {"a name too long", NoteWith("name", "\"name\":\"x" + Repeated("é", 1000) + "\""), true,
       true},
      {"a text too long", NoteWith("text", "\"text\":\"" + Repeated("t", 2001) + "\""), true, true},
      {"a mark unknown", NoteWith("mark", R"("mark":"gold")"), true, false},
      {"no position", NoteWith("x", R"("x":null)"), false, false},
  };
  for (const Case& c : cases) {
    NotesRead read;
    std::string problem;
    ASSERT_TRUE(ReadNotes(FileOf(Stormcrag + "," + c.note), Now, read, problem)) << c.what;
    EXPECT_TRUE(read.worldGiven);
    EXPECT_EQ(read.notes.notes.size(), 1u) << c.what;
    ASSERT_EQ(read.setAside.size(), 1u) << c.what;
    const SetAsideNote& aside = read.setAside[0];
    EXPECT_EQ(aside.index, 1u) << c.what;
    EXPECT_EQ(aside.placed, c.placed) << c.what;
    EXPECT_EQ(aside.tooLong, c.tooLong) << c.what;
    // The set-aside note keeps its exact JSON text, and its 0-based index 1 is shown as note 2.
    EXPECT_EQ(aside.json, c.note) << c.what;
    // A name too long is named by its first characters, never cut inside one.
    const std::string name =
        c.tooLong && c.what == "a name too long" ? "x" + Repeated("é", 39) : "N";
    EXPECT_EQ(DescribeNote(aside),
              c.placed ? "the note on " + name + " at 1,2" : std::string("note 2"))
        << c.what;
  }
  // The bound is a day past the clock, and never past what a page holds exactly.
  EXPECT_EQ(LatestNoteTime(Now), Now + NoteTimeAhead);
  // At MaxNoteTime the day is not added, so the bound never exceeds what a page holds.
  EXPECT_EQ(LatestNoteTime(MaxNoteTime), MaxNoteTime);
  NotesRead read;
  std::string problem;
  const std::string latest = std::to_string(Now + NoteTimeAhead);
  // A time exactly at the bound is kept. The file has no world member, so worldGiven is false.
  ASSERT_TRUE(
      ReadNotes(FileOf(NoteWith("updated", "\"updated\":" + latest), ""), Now, read, problem));
  EXPECT_TRUE(read.setAside.empty());
  EXPECT_FALSE(read.worldGiven);
}

TEST(Notes, LoneSurrogatesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string escaped, text;
  };
  const Case cases[] = {
      {R"(\ud800)", fffd},
      {R"(a\udc00b)", "a" + fffd + "b"},
      {R"(\ud800\ud800\udc00)", fffd + "\xF0\x90\x80\x80"},
      {R"(\uD83C\u0041)", fffd + "A"},
      {R"(\ud83c)", fffd},
      {R"(\\ud800)", R"(\ud800)"},
      {R"(\\\ud800)", "\\" + fffd},
  };
  for (const Case& c : cases) {
    // Each escape is tried in both a name and a text, so the replacement applies to both members.
    const NoteSet notes = Parsed(FileOf(NoteWith("name", "\"name\":\"" + c.escaped + "\"") + "," +
                                        NoteWith("text", "\"text\":\"" + c.escaped + "\"")));
    ASSERT_EQ(notes.notes.size(), 2u) << c.escaped;
    EXPECT_EQ(notes.notes[0].name, c.text) << c.escaped;
    EXPECT_EQ(notes.notes[1].text, c.text) << c.escaped;
  }
}

TEST(Notes, ARefusalNamesTheNoteAtFault) {
  NotesRead read;
  std::string problem;
  ASSERT_TRUE(ReadNotes(FileOf(NoteWith("mark", R"("mark":"x")") + ",3"), Now, read, problem));
  ASSERT_EQ(read.setAside.size(), 2u);
  // RefusalJson gives the 0-based index, while DescribeNote counts from 1. Name and position are
  // given only when they could be read; for the number 3 the name is empty.
  EXPECT_EQ(RefusalJson("No.", &read.setAside[0]),
            R"({"problem":"No.","note":{"index":0,"name":"N","x":1,"y":2}})");
  EXPECT_EQ(RefusalJson("No.", &read.setAside[1]),
            R"({"problem":"No.","note":{"index":1,"name":""}})");
  EXPECT_EQ(RefusalJson("No."), R"({"problem":"No."})");
}

TEST(Notes, DeepNestingIsRefusedWithoutHarm) {
  NoteSet notes;
  std::string problem;
  // Half a million nested lists as the world value must be refused without exhausting the stack.
  const std::string deep = Repeated("[", 500000) + Repeated("]", 500000);
  EXPECT_FALSE(ParseNotes(FileOf(Stormcrag, "\"world\":" + deep + ","), notes, problem));
  // 200000 unclosed nested objects must also fail to parse without harm.
  EXPECT_FALSE(ParseNotes(Repeated("{\"a\":", 200000), notes, problem));
}

TEST(Notes, TheLaterNoteOfAKeyWinsAndATieKeepsTheOneKept) {
  // The key is name plus position, with the name compared case for case.
  NoteSet kept{"W", {MakeNote("A", 1, 1, "a", 10), MakeNote("B", 2, 2, "b", 10)}};
  // A in place gets the newer empty-text note at time 11, which replaces it; B's same-time note
  // loses to the kept one. A at 1,2 is added and then replaced by its time-3 copy. The lowercase a
  // is added last, since new keys follow their first appearance.
  MergeNotes(kept, {
                       MakeNote("A", 1, 1, "older", 9),
                       MakeNote("B", 2, 2, "same time", 10),
                       MakeNote("A", 1, 2, "other place", 1),
                       MakeNote("a", 1, 1, "other name", 1),
                       MakeNote("A", 1, 1, "", 11),  // a removal, newer
                       MakeNote("A", 1, 2, "later still", 3),
                   });
  const std::vector<Note> expected = {MakeNote("A", 1, 1, "", 11), MakeNote("B", 2, 2, "b", 10),
                                      MakeNote("A", 1, 2, "later still", 3),
                                      MakeNote("a", 1, 1, "other name", 1)};
  EXPECT_EQ(kept.notes, expected);
  EXPECT_EQ(kept.world, "W");
}

TEST(Notes, NotesOfOneKeyInOneFileAreMerged) {
  const NoteSet notes = Parsed(FileOf(NoteWith("updated", R"("updated":5)") + "," +
                                      NoteWith("updated", R"("updated":7)") + "," +
                                      NoteWith("updated", R"("updated":6)")));
  ASSERT_EQ(notes.notes.size(), 1u);
  // Of the times 5, 7 and 6, the latest is kept whatever its place in the list.
  EXPECT_EQ(notes.notes[0].updated, 7);
}

TEST(Notes, AWorldNameThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  // A lone invalid byte and a truncated lead byte each become one replacement character.
  const NoteSet notes{"Sea \xFF of \xC3", {}};
  EXPECT_EQ(NotesJson(notes),
            "{\"format\":\"tlmaper-notes\",\"version\":1,\"world\":\"Sea \xEF\xBF\xBD of "
            "\xEF\xBF\xBD\",\"notes\":[]}");
}

TEST(Notes, ScriptSafeJsonHidesMarkupAndReadsTheSame) {
  const NoteSet notes{"<b>&amp;</b>",
                      {Note{"</script><script>alert(1)</script>", 1, 2,
                            "a < b && c > d <!-- \\u003c", "danger", 3}}};
  const std::string safe = ScriptSafeJson(NotesJson(notes));
  // No <, > or & is left anywhere in the output, yet parsing it gives the same set.
  EXPECT_EQ(safe.find_first_of("<>&"), std::string::npos) << safe;
  EXPECT_NE(safe.find(R"(\u003c/script\u003e\u003cscript\u003ealert(1))"), std::string::npos);
  EXPECT_EQ(Parsed(safe), notes);
  // Text without <, > or & comes out unchanged, including an escaped quote next to a bracket
  // inside a string.
  EXPECT_EQ(ScriptSafeJson("{\"a\":[1,\"\\\"]\"]}"), "{\"a\":[1,\"\\\"]\"]}");
}

}  // namespace
}  // namespace tlmaper
