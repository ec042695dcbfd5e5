#include "page/notes.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>
#include <utility>

namespace tlmaper {
namespace {

// Read and written with its members in the order they came, so that a note set aside is
// kept as it was and the file is written in the documented order, for people who open it.
using Json = nlohmann::ordered_json;

constexpr const char* Format = "tlmaper-notes";
constexpr int64_t Version = 1;
constexpr std::string_view Marks[] = {"", "planned", "danger", "treasure", "done"};

bool Refuse(std::string& problem, std::string why) {
  problem = std::move(why);
  return false;
}

// A member that is an integer within [low, high]; false when it is missing, of another
// type or out of range.
bool ReadInteger(const Json& object, const char* name, int64_t low, int64_t high, int64_t& value) {
  const auto member = object.find(name);
  if (member == object.end() || !member->is_number_integer()) return false;
  if (member->is_number_unsigned()) {
    const uint64_t number = member->get<uint64_t>();
    if (number > static_cast<uint64_t>(high)) return false;
    value = static_cast<int64_t>(number);
  } else {
    value = member->get<int64_t>();
  }
  return value >= low && value <= high;
}

bool ReadString(const Json& object, const char* name, std::string& value) {
  const auto member = object.find(name);
  if (member == object.end() || !member->is_string()) return false;
  value = member->get_ref<const std::string&>();
  return true;
}

// The number of code points in UTF-8 text (the parser has checked that it is UTF-8):
// every byte but the continuation bytes starts one.
size_t CodePoints(std::string_view text) {
  size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

bool IsMark(std::string_view mark) {
  for (const std::string_view known : Marks) {
    if (mark == known) return true;
  }
  return false;
}

// The value of the \u escape at `at` (a backslash), or -1 when there is none there.
int EscapedUnit(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHigh(int unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(int unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// JSON text with every \u escape of a lone surrogate (one half of a pair without the
// other) written as \ufffd instead: a page's string may hold one, and the parser would
// refuse the whole text for it. A backslash stands only inside strings in valid JSON, so
// each one starts an escape of two characters, or of six for \u.
std::string WithoutLoneSurrogates(std::string_view text) {
  std::string out;
  size_t copied = 0;
  for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    const int unit = EscapedUnit(text, at);
    if (unit < 0) {
      at += 2;
      continue;
    }
    if (IsHigh(unit) && at + 7 < text.size() && text[at + 6] == '\\' &&
        IsLow(EscapedUnit(text, at + 6))) {
      at += 12;
      continue;
    }
    if (IsHigh(unit) || IsLow(unit)) {
      out.append(text.substr(copied, at - copied));
      out += "\\ufffd";
      copied = at + 6;
    }
    at += 6;
  }
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

// The first `bytes` bytes of UTF-8 text, or fewer so as not to cut a character.
std::string Shortened(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

std::string TooLong(const char* what, size_t most) {
  return std::string("its ") + what + " is longer than " + std::to_string(most) + " characters";
}

// Reads one note; false when it breaks a rule, with what can be told of it in `aside`.
bool ReadNote(const Json& item, int64_t latest, Note& note, SetAsideNote& aside) {
  if (!item.is_object()) return Refuse(aside.why, "it is not an object");
  const bool named = ReadString(item, "name", note.name);
  if (named) aside.name = note.name;
  int64_t x = 0, y = 0;
  const bool placed = ReadInteger(item, "x", INT32_MIN, INT32_MAX, x) &&
                      ReadInteger(item, "y", INT32_MIN, INT32_MAX, y);
  if (placed) {
    aside.placed = true;
    aside.x = x;
    aside.y = y;
  }
  if (!named) return Refuse(aside.why, "its name is not a text");
  if (CodePoints(note.name) > MaxNoteNameLength) {
    aside.name = Shortened(aside.name, 80);
    aside.tooLong = true;
    return Refuse(aside.why, TooLong("name", MaxNoteNameLength));
  }
  if (!placed) return Refuse(aside.why, "its position is not two 32-bit integers");
  note.x = static_cast<int32_t>(x);
  note.y = static_cast<int32_t>(y);
  if (!ReadString(item, "text", note.text)) return Refuse(aside.why, "its text is not a text");
  if (CodePoints(note.text) > MaxNoteTextLength) {
    aside.tooLong = true;
    return Refuse(aside.why, TooLong("text", MaxNoteTextLength));
  }
  if (!ReadString(item, "mark", note.mark) || !IsMark(note.mark)) {
    return Refuse(aside.why, "its mark is not one of \"\", planned, danger, treasure, done");
  }
  if (!ReadInteger(item, "updated", 0, latest, note.updated)) {
    return Refuse(aside.why, "its time is not a whole number of milliseconds from 1970 to " +
                                 std::to_string(latest) + " (a day from now)");
  }
  return true;
}

bool ReadNoteList(const Json& list, int64_t latest, NotesRead& read, std::string& problem) {
  if (!list.is_array()) return Refuse(problem, "it has no list of notes");
  if (list.size() > MaxNotes) {
    return Refuse(problem, "it holds more than " + std::to_string(MaxNotes) + " notes");
  }
  std::vector<Note> notes;
  notes.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Note note;
    SetAsideNote aside;
    if (ReadNote(list[i], latest, note, aside)) {
      notes.push_back(std::move(note));
      continue;
    }
    aside.index = i;
    aside.json = list[i].dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
    read.setAside.push_back(std::move(aside));
  }
  MergeNotes(read.notes, notes);
  return true;
}

using NoteKey = std::tuple<std::string, int32_t, int32_t>;

NoteKey KeyOf(const Note& note) {
  return {note.name, note.x, note.y};
}

Json NoteJson(const Note& note) {
  Json object = Json::object();
  object["name"] = note.name;
  object["x"] = note.x;
  object["y"] = note.y;
  object["text"] = note.text;
  object["mark"] = note.mark;
  object["updated"] = note.updated;
  return object;
}

}  // namespace

int64_t LatestNoteTime(int64_t nowMs) {
  return nowMs > MaxNoteTime - NoteTimeAhead ? MaxNoteTime
                                             : std::max<int64_t>(0, nowMs + NoteTimeAhead);
}

int64_t ClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool ReadNotes(std::string_view text, int64_t nowMs, NotesRead& read, std::string& problem) {
  const std::string clean = WithoutLoneSurrogates(text);
  const Json document = Json::parse(clean, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return Refuse(problem, "not valid JSON");
  if (!document.is_object()) return Refuse(problem, "not a JSON object");
  std::string format;
  int64_t version = 0;
  if (!ReadString(document, "format", format) || format != Format) {
    return Refuse(problem, std::string("its format is not ") + Format);
  }
  if (!ReadInteger(document, "version", Version, Version, version)) {
    return Refuse(problem, "its version is not " + std::to_string(Version));
  }
  NotesRead got;
  got.worldGiven = document.contains("world");
  if (got.worldGiven && !ReadString(document, "world", got.notes.world)) {
    return Refuse(problem, "its world is not a text");
  }
  const auto list = document.find("notes");
  if (list == document.end()) return Refuse(problem, "it has no list of notes");
  if (!ReadNoteList(*list, LatestNoteTime(nowMs), got, problem)) return false;
  read = std::move(got);
  return true;
}

bool ParseNotes(std::string_view text, NoteSet& notes, std::string& problem) {
  NotesRead read;
  if (!ReadNotes(text, ClockMs(), read, problem)) return false;
  if (!read.setAside.empty()) {
    const SetAsideNote& first = read.setAside.front();
    return Refuse(problem, DescribeNote(first) + ": " + first.why);
  }
  notes = std::move(read.notes);
  return true;
}

std::string DescribeNote(const SetAsideNote& note) {
  if (note.placed && !note.name.empty()) {
    return "the note on " + note.name + " at " + std::to_string(note.x) + "," +
           std::to_string(note.y);
  }
  return "note " + std::to_string(note.index + 1);
}

void MergeNotes(NoteSet& kept, const std::vector<Note>& incoming) {
  std::map<NoteKey, size_t> places;
  for (size_t i = 0; i < kept.notes.size(); ++i) places.emplace(KeyOf(kept.notes[i]), i);
  for (const Note& note : incoming) {
    const auto [place, isNew] = places.emplace(KeyOf(note), kept.notes.size());
    if (isNew) {
      kept.notes.push_back(note);
    } else if (note.updated > kept.notes[place->second].updated) {
      kept.notes[place->second] = note;
    }
  }
}

std::string NotesJson(const NoteSet& notes, const std::vector<SetAsideNote>& setAside) {
  Json list = Json::array();
  for (const Note& note : notes.notes) list.push_back(NoteJson(note));
  for (const SetAsideNote& note : setAside) {
    Json kept = Json::parse(note.json, nullptr, /*allow_exceptions=*/false);
    if (!kept.is_discarded()) list.push_back(std::move(kept));
  }
  Json document = Json::object();
  document["format"] = Format;
  document["version"] = Version;
  document["world"] = notes.world;
  document["notes"] = std::move(list);
  return document.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

std::string RefusalJson(const std::string& problem, const SetAsideNote* note) {
  Json refusal = Json::object();
  refusal["problem"] = problem;
  if (note != nullptr) {
    Json named = Json::object();
    named["index"] = note->index;
    named["name"] = note->name;
    if (note->placed) {
      named["x"] = note->x;
      named["y"] = note->y;
    }
    refusal["note"] = std::move(named);
  }
  return refusal.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

std::string ScriptSafeJson(std::string_view json) {
  std::string safe;
  safe.reserve(json.size());
  for (const char c : json) {
    switch (c) {
      case '<':
        safe += "\\u003c";
        break;
      case '>':
        safe += "\\u003e";
        break;
      case '&':
        safe += "\\u0026";
        break;
      default:
        safe += c;
    }
  }
  return safe;
}

}  // namespace tlmaper
