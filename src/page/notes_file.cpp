#include "page/notes_file.h"

#include <filesystem>
#include <system_error>

#include "base/output_file.h"
#include "base/platform_files.h"
#include "base/text.h"

namespace tlmaper {
namespace {

// The notes set aside that are named one by one; the rest are counted.
constexpr size_t NamedSetAside = 5;

}  // namespace

NotesFileRead ReadNotesFile(const std::string& path, int64_t nowMs, NotesRead& read,
                            std::string& problem) {
  std::error_code error;
  // A name that cannot even be looked up (one too long for the file system, say) names no
  // file either.
  if (!std::filesystem::exists(std::filesystem::status(PathFromUtf8(path), error))) {
    return NotesFileRead::Missing;
  }
  const std::string text = ReadWholeFile(path);
  if (text.empty()) {
    problem = "it is empty or cannot be read";
    return NotesFileRead::Unreadable;
  }
  if (!ReadNotes(text, nowMs, read, problem)) return NotesFileRead::Unreadable;
  return NotesFileRead::Read;
}

NotesFileWrite WriteNotesFile(const std::string& path, const NoteSet& notes,
                              const std::vector<SetAsideNote>& setAside) {
  const FileKeeps keeps = ReadFileKeeps(path);
  if (keeps.readOnly) return NotesFileWrite::ReadOnly;
  const std::string text = NotesJson(notes, setAside);
  PendingFile file;
  if (!OpenPendingFile(path, file, WritePieces::Large) ||
      !WritePending(file, text.data(), text.size())) {
    DiscardPendingFile(file);
    return NotesFileWrite::Failed;
  }
  // A mode or owner that cannot be given (another user's file) does not stop the write:
  // the notes matter more than who owns them.
  KeepBeforeRename(file.stream, keeps);
  if (!CommitPendingFile(file)) return NotesFileWrite::Failed;
  KeepAfterRename(path, keeps);
  return NotesFileWrite::Written;
}

std::string NotesLockPath(const std::string& path) {
  return path + ".lock";
}

std::vector<std::string> SetAsideWarnings(const std::string& path,
                                          const std::vector<SetAsideNote>& setAside) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < setAside.size() && i < NamedSetAside; ++i) {
    lines.push_back("Warning: " + path + ": " + DescribeNote(setAside[i]) +
                    " is set aside, since " + setAside[i].why + "; the other notes are kept");
  }
  if (setAside.size() > NamedSetAside) {
    lines.push_back("Warning: " + path + ": " + std::to_string(setAside.size() - NamedSetAside) +
                    " more notes are set aside");
  }
  return lines;
}

}  // namespace tlmaper
