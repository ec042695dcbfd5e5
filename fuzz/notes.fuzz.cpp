// Arbitrary bytes read as notes, as a page or a hand-edited notes file could give them:
// what is refused says why; every note read keeps to the bounds of a note, and every
// other one is set aside; what is read is written back, with the notes set aside, in a
// form that reads the same, merges into itself without a change, and holds no markup in
// its page form.
#include "page/notes.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A fixed clock, so that a time is set aside or not the same way on every run.
constexpr int64_t Now = 1765432100000;

size_t CodePoints(std::string_view text) {
  size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

void CheckBounds(const tlmaper::Note& note) {
  Check(CodePoints(note.name) <= tlmaper::MaxNoteNameLength);
  Check(CodePoints(note.text) <= tlmaper::MaxNoteTextLength);
  Check(note.updated >= 0 && note.updated <= tlmaper::LatestNoteTime(Now));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tlmaper;
  NotesRead read;
  std::string problem;
  if (!ReadNotes(std::string_view(reinterpret_cast<const char*>(data), size), Now, read, problem)) {
    Check(!problem.empty() && read.notes.notes.empty() && read.setAside.empty());
    return 0;
  }
  Check(read.notes.notes.size() + read.setAside.size() <= MaxNotes);
  for (const Note& note : read.notes.notes) CheckBounds(note);
  for (const SetAsideNote& note : read.setAside) Check(!note.why.empty() && !note.json.empty());

  // Written back with the notes set aside, it reads the same.
  NotesRead again;
  Check(ReadNotes(NotesJson(read.notes, read.setAside), Now, again, problem));
  Check(again.notes.notes == read.notes.notes && again.setAside.size() == read.setAside.size());
  for (size_t i = 0; i < again.setAside.size(); ++i) {
    Check(again.setAside[i].json == read.setAside[i].json);
  }

  const std::string safe = ScriptSafeJson(NotesJson(read.notes));
  Check(safe.find_first_of("<>&") == std::string::npos);
  NotesRead fromPage;
  Check(ReadNotes(safe, Now, fromPage, problem) && fromPage.notes.notes == read.notes.notes &&
        fromPage.setAside.empty());
  NoteSet merged = read.notes;
  MergeNotes(merged, read.notes.notes);
  Check(merged == read.notes);
  return 0;
}
