// The notes file, <stem>.notes.json beside the save: read whole and checked, and written
// whole to a temporary file that is renamed into place, so that a failed or cut-short
// write leaves the file as it was. Whoever reads, merges and writes it holds the writer's
// lock of <stem>.notes.json.lock meanwhile, so that writers on one save take turns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page/notes.h"

namespace tlmaper {

enum class NotesFileRead {
  Missing,     // no file: no notes yet
  Read,        // `read` holds the file's notes, and those set aside
  Unreadable,  // a file that cannot be read or is not a notes file; `problem` says why
};

// The file's notes, their times checked against the clock at `nowMs`.
NotesFileRead ReadNotesFile(const std::string& path, int64_t nowMs, NotesRead& read,
                            std::string& problem);

enum class NotesFileWrite {
  Written,
  ReadOnly,  // the file may not be written: it is left as it was
  Failed,    // it could not be written whole; the old file is then as it was
};

// Writes `notes` and, after them, the notes `setAside` as they were read. The new file
// keeps the mode and owner (on Windows, the attributes) of the one it replaces.
NotesFileWrite WriteNotesFile(const std::string& path, const NoteSet& notes,
                              const std::vector<SetAsideNote>& setAside = {});

// The lock file of the notes file at `path`.
std::string NotesLockPath(const std::string& path);

// A `Warning: ` line for each note of the file at `path` that is set aside, at most a
// few, and one that counts the rest.
std::vector<std::string> SetAsideWarnings(const std::string& path,
                                          const std::vector<SetAsideNote>& setAside);

}  // namespace tlmaper
