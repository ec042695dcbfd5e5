/*
 * Serves the notes file at /notes. A GET reads the file and returns it. A POST is first screened
 * on its headers by ScreenNotesPost. Its body is then read up to MaxNotesBody, parsed, checked to
 * be of the served world and free of notes that break the rules, and merged into the file. GET and
 * POST hold the place's timed mutex while they touch the file, waiting up to FileWait before
 * answering 503; a POST also takes the writer slot of the file's lock file. Every refusal is JSON
 * built by Refuse.
 */
#include "live/notes_endpoint.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_lock.h"
#include "page/notes.h"
#include "page/notes_file.h"

namespace tlmaper {
namespace {

// How long a request waits for another to be done with the file.
constexpr auto FileWait = std::chrono::seconds(10);

constexpr const char* JsonType = "application/json";

// The answer to a written POST: for instance, 3 notes kept gives {"notes":3}.
std::string CountAnswer(size_t notes) {
  return "{\"notes\":" + std::to_string(notes) + "}";
}

// A refusal, told as JSON: why, and which note when one is at fault.
int Refuse(httplib::Response& response, int status, const std::string& problem,
           const SetAsideNote* note = nullptr) {
  response.status = status;
  response.set_content(RefusalJson(problem, note), JsonType);
  // The status is returned so that ScreenNotesPost can hand back its refusal in one step.
  return status;
}

// Notes that name no world are never of any world, so they are refused as well.
bool IsOfWorld(const NotesRead& read, const std::string& worldName) {
  return read.worldGiven && read.notes.world == worldName;
}

// "are of the world "<name>"", or "name no world", for a refusal.
std::string WorldOf(const NotesRead& read) {
  return read.worldGiven ? "are of the world \"" + read.notes.world + "\"" : "name no world";
}

// Merges `sent` into the notes file, under the lock every writer of the file takes, and
// writes it. The notes of the file set aside are kept in it as they were; a file of
// another world is left as it is.
void KeepNotes(const std::string& path, const std::string& worldName, const std::vector<Note>& sent,
               httplib::Response& response) {
  LockFile lockFile;
  // The lock file, at the path NotesLockPath derives from the notes path, must open before
  // anything is read.
  if (!OpenLockFile(NotesLockPath(path), lockFile)) {
    Refuse(response, 500, "The lock file of the notes file cannot be made; nothing was written");
    return;
  }
  // Waits at most FileWait for the writer slot; while another holder keeps it, the answer is 503.
  if (!TakeLock(lockFile, LockSlot::NotesWriter, FileWait)) {
    Refuse(response, 503, "The notes file is busy (another run of the tool writes it); try again");
    return;
  }
  NotesRead kept;
  std::string problem;
  // The file is read again under the lock, so notes written by another run in the meantime are
  // merged, not lost.
  const NotesFileRead outcome = ReadNotesFile(path, ClockMs(), kept, problem);
  if (outcome == NotesFileRead::Unreadable) {
    Refuse(response, 500,
           "The notes file cannot be read (" + problem + "); it is left as it is, unchanged");
    return;
  }
  // A missing file passes here and is written new.
  if (outcome == NotesFileRead::Read && !IsOfWorld(kept, worldName)) {
    Refuse(response, 409,
           "The notes file holds notes that " + WorldOf(kept) + ", not of \"" + worldName +
               "\"; it is left as it is, unchanged");
    return;
  }
  MergeNotes(kept.notes, sent);
  // Set-aside notes count toward MaxNotes because they are written back too; for instance, 3
  // set-aside notes leave room for MaxNotes minus 3 merged notes.
  if (kept.notes.notes.size() + kept.setAside.size() > MaxNotes) {
    Refuse(response, 413,
           "The notes file would hold more than " + std::to_string(MaxNotes) + " notes");
    return;
  }
  // Set here so that a file that was missing is written under the served world's name.
  kept.notes.world = worldName;
  // The set-aside notes are passed along so they stay in the file unchanged; each outcome
  // completes the response.
  switch (WriteNotesFile(path, kept.notes, kept.setAside)) {
    case NotesFileWrite::Written:
      response.set_content(CountAnswer(kept.notes.notes.size()), JsonType);
      return;
    case NotesFileWrite::ReadOnly:
      Refuse(response, 500, "The notes file is read-only; it is left as it is, unchanged");
      return;
    case NotesFileWrite::Failed:
      Refuse(response, 500, "The notes file could not be written; the old one is kept");
      return;
  }
}

// Each byte goes through unsigned char, because std::tolower on a negative char value is
// undefined.
std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// application/json, parameters (a charset, say) aside.
bool IsJsonType(std::string_view type) {
  // Only the part before the first ';' counts; when there is none, find gives npos and the whole
  // text is kept.
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  // The compare ignores case, so "Application/JSON; charset=utf-8" passes.
  return Lowercase(type) == JsonType;
}

// A Content-Length of decimal digits alone, or -1. Past the bound it is the bound plus
// one, however long.
int64_t BodyLength(std::string_view text) {
  // An empty header is unclear, not a length of zero.
  if (text.empty()) return -1;
  int64_t length = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    // Clamping at MaxNotesBody + 1 keeps a long run of digits from overflowing while staying over
    // the bound; a twenty-digit length gives MaxNotesBody + 1.
    length = std::min<int64_t>(length * 10 + (c - '0'), int64_t{MaxNotesBody} + 1);
  }
  return length;
}

}  // namespace

int ScreenNotesPost(const httplib::Request& request, httplib::Response& response) {
  // A chunked body is refused whatever its size, since only a declared length can be checked
  // before reading.
  if (request.has_header("Transfer-Encoding")) {
    return Refuse(response, 400, "Notes are sent with a Content-Length, not in chunks");
  }
  const size_t lengths = request.get_header_value_count("Content-Length");
  if (lengths == 0) return Refuse(response, 411, "Notes are sent with a Content-Length");
  const int64_t length = BodyLength(request.get_header_value("Content-Length"));
  // Two Content-Length headers are refused even when they agree.
  if (lengths > 1 || length < 0) return Refuse(response, 400, "The Content-Length is unclear");
  // For instance, a Content-Length of 2000000 is over 1048576 and gets 413 with nothing read.
  if (length > int64_t{MaxNotesBody}) {
    return Refuse(response, 413,
                  "Notes are sent " + std::to_string(MaxNotesBody) + " bytes at a time at most");
  }
  // Only a missing or identity encoding is taken; gzip, say, gets 415.
  const std::string encoding = request.get_header_value("Content-Encoding");
  if (!IsJsonType(request.get_header_value("Content-Type")) ||
      !(encoding.empty() || Lowercase(encoding) == "identity")) {
    return Refuse(response, 415, "Notes are sent as application/json");
  }
  return 0;
}

void ServeNotes(NotesPlace& place, const std::string& worldName, httplib::Response& response) {
  std::unique_lock lock(place.mutex, std::defer_lock);
  // Waits up to FileWait for another request on the same place; after that the GET answers 503.
  if (!lock.try_lock_for(FileWait)) {
    Refuse(response, 503, "The notes file is busy; try again");
    return;
  }
  NotesRead read;
  std::string problem;
  // An empty path, a missing file and an unreadable one all answer as an empty list named after
  // `worldName`.
  if (place.path.empty() ||
      ReadNotesFile(place.path, ClockMs(), read, problem) != NotesFileRead::Read) {
    read.notes = NoteSet{worldName, {}};
  }
  // The mutex is released before the JSON is built, since the file is no longer touched.
  lock.unlock();
  response.set_content(NotesJson(read.notes), JsonType);
}

void ReceiveNotes(NotesPlace& place, const std::string& worldName,
                  const httplib::ContentReader& reader, httplib::Response& response) {
  std::string body;
  // The reader stops as soon as the body would pass MaxNotesBody, so a body longer than its
  // screened Content-Length gets 400 here.
  const bool whole = reader([&body](const char* data, size_t length) {
    if (body.size() + length > MaxNotesBody) return false;
    body.append(data, length);
    return true;
  });
  if (!whole) {
    Refuse(response, 400, "The notes did not arrive whole");
    return;
  }
  NotesRead sent;
  std::string problem;
  // A body that does not parse as notes is refused with the parser's problem text.
  if (!ReadNotes(body, ClockMs(), sent, problem)) {
    Refuse(response, 400, "The notes sent are refused: " + problem);
    return;
  }
  if (!IsOfWorld(sent, worldName)) {
    Refuse(
        response, 409,
        "The notes sent " + WorldOf(sent) + ", not of \"" + worldName + "\", which is served here");
    return;
  }
  // Only the first set-aside note is named: 413 when it was too long, else 400.
  if (!sent.setAside.empty()) {
    const SetAsideNote& first = sent.setAside.front();
    Refuse(response, first.tooLong ? 413 : 400,
           "The notes sent are refused: " + DescribeNote(first) + " is refused, since " + first.why,
           &first);
    return;
  }
  // The body is parsed and checked before the mutex is taken, so a refused body never waits on the
  // file.
  std::unique_lock lock(place.mutex, std::defer_lock);
  if (!lock.try_lock_for(FileWait)) {
    Refuse(response, 503, "The notes file is busy; try again");
    return;
  }
  if (place.path.empty()) {
    Refuse(response, 500, "No notes file can be kept beside this save: its name is the save's");
    return;
  }
  // The place's mutex stays held through KeepNotes, which adds the lock file, so other requests
  // and other runs both wait.
  KeepNotes(place.path, worldName, sent.notes.notes, response);
}

}  // namespace tlmaper
