// The players' notes on islands, kept in <stem>.notes.json beside the save: the JSON
// form they take in the file, in the page and on the live map's wire, the rules a note
// keeps to, and how two sets of notes are merged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlmaper {

// One note. Its key is the island's name (as the page shows it, decoded) and position;
// a note with an empty text and no mark is a removal, kept with its time so that it
// wins over older copies of the note.
struct Note {
  std::string name;
  int32_t x = 0;
  int32_t y = 0;
  std::string text;     // UTF-8, at most MaxNoteTextLength code points
  std::string mark;     // "", "planned", "danger", "treasure" or "done"
  int64_t updated = 0;  // milliseconds since 1970, 0 to LatestNoteTime
  bool operator==(const Note&) const = default;
};

// The notes of one save: at most one note per key, in the order they first came.
struct NoteSet {
  std::string world;  // the world's name, as the save gives it
  std::vector<Note> notes;
  bool operator==(const NoteSet&) const = default;
};

inline constexpr size_t MaxNotes = 20000;
inline constexpr size_t MaxNoteTextLength = 2000;
inline constexpr size_t MaxNoteNameLength = 1000;
// The largest time a page holds exactly, and how far past the clock a note's time may be.
inline constexpr int64_t MaxNoteTime = (int64_t{1} << 53) - 1;
inline constexpr int64_t NoteTimeAhead = 86400000;

// The latest time a note may carry when checked at `nowMs`: a day past the clock, and
// never past MaxNoteTime.
int64_t LatestNoteTime(int64_t nowMs);

// The clock, in milliseconds since 1970.
int64_t ClockMs();

// A note that breaks the rules, set aside so that the notes beside it are kept.
struct SetAsideNote {
  size_t index = 0;  // its place in the list, from 0
  std::string name;  // its island's name, when it has one that is a text
  int64_t x = 0;     // its position, when `placed`
  int64_t y = 0;
  bool placed = false;
  bool tooLong = false;  // refused for the length of its name or text
  std::string why;       // what is wrong with it, in a few words
  std::string json;      // the note as it was read, for a file that keeps it
};

// What a notes text holds: its notes, whether it names its world, and the notes set aside.
struct NotesRead {
  NoteSet notes;
  bool worldGiven = false;
  std::vector<SetAsideNote> setAside;
};

// Reads `{"format":"tlmaper-notes","version":1,"world":"...","notes":[...]}` ("world"
// may be left out; other members are ignored), its notes' times checked against
// LatestNoteTime(nowMs). A note that breaks the rules above is set aside and the others
// are read. A text that is no notes at all (not JSON, another format or version, no list,
// more than MaxNotes notes) is refused: false, with `problem` saying what is wrong in a
// few words. Lone UTF-16 surrogates in \u escapes become U+FFFD. Notes with the same key
// are merged as MergeNotes does.
bool ReadNotes(std::string_view text, int64_t nowMs, NotesRead& read, std::string& problem);

// The whole text or nothing: as ReadNotes at the clock's time, and a note set aside refuses
// the text too, `problem` naming it.
bool ParseNotes(std::string_view text, NoteSet& notes, std::string& problem);

// "the note on <name> at x,y" or "note <n>", for a message.
std::string DescribeNote(const SetAsideNote& note);

// The JSON that tells why notes were refused: {"problem": ...} and, when one note is at
// fault, "note": {"index": ..., "name": ..., "x": ..., "y": ...} (what is known of it).
std::string RefusalJson(const std::string& problem, const SetAsideNote* note = nullptr);

// Takes each of `incoming` into `kept`: a note whose key is new is added at the end; one
// whose key is there replaces the kept note only when it was updated later.
void MergeNotes(NoteSet& kept, const std::vector<Note>& incoming);

// The notes as compact JSON in the form ParseNotes reads, members in the documented
// order, followed by the notes `setAside` as they were read. Bytes of the world's name
// that are not UTF-8 become U+FFFD.
std::string NotesJson(const NoteSet& notes, const std::vector<SetAsideNote>& setAside = {});

// JSON text that can stand inside a <script> element of the page: every '<', '>' and
// '&' (which JSON has only inside strings) written as a \u escape, so that nothing in it
// can end the element or be read as markup.
std::string ScriptSafeJson(std::string_view json);

}  // namespace tlmaper
