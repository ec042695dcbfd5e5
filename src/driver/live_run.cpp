#include "driver/live_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/file_lock.h"
#include "base/platform_files.h"
#include "base/text.h"
#include "driver/run.h"
#include "live/console_colours.h"
#include "live/folder_watch.h"
#include "live/follow_save.h"
#include "live/lan_addresses.h"
#include "live/open_browser.h"
#include "live/qr_code.h"
#include "live/secret_door.h"
#include "live/server.h"
#include "page/notes_file.h"

namespace tlmaper {
namespace {

// The map just written, read back as the server holds it, with the name of its world.
bool ReadLiveMap(const SavePaths& paths, const MapReport& report, LiveMap& map) {
  const std::string& imagePath = paths.image;
  auto page = std::make_shared<const std::string>(ReadWholeFile(paths.page));
  auto image = std::make_shared<const std::string>(ReadWholeFile(imagePath));
  if (page->empty() || image->empty()) return false;
  map.page = std::move(page);
  map.image = std::move(image);
  map.imageName = imagePath.substr(FileNameStart(imagePath));
  map.worldName = report.worldName;
  map.playerX = report.playerX;
  map.playerY = report.playerY;
  return true;
}

// The local time of day, to put before a message of a later run.
std::string TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  char text[16] = "";
  if (const std::tm* local = std::localtime(&now))
    std::strftime(text, sizeof text, "%H:%M:%S", local);
  return text;
}

std::string FolderOf(const std::string& savePath) {
  const size_t nameStart = FileNameStart(savePath);
  return nameStart == 0 ? std::string(".") : savePath.substr(0, nameStart);
}

// The save's path from the root, so that it still names the save once the folder it was
// given from (the working folder, say) has been removed and made again.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(path), error);
  if (error) return path;
  const std::u8string text = absolute.u8string();
  return std::string(text.begin(), text.end());
}

// Something other than a file (a pipe, a device, a folder) where the save should be:
// reading it could wait for ever or never end.
bool IsOtherThanFile(const std::string& savePath) {
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(PathFromUtf8(savePath), error);
  return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

// Maps the save (`paths` from the root) each time it changes, until a stop is asked
// for. A run that fails leaves the last good map served; the pages are told what failed
// (reading the save, drawing its map, or writing the bitmap or page).
void FollowSave(FolderWatch& watch, LiveServer& server, const SavePaths& paths, SaveStamp stamp) {
  const std::string& savePath = paths.save;
  for (;;) {
    const SaveNews news = WaitForNewSave(watch, savePath, stamp);
    const std::string time = TimeOfDay();
    if (news == SaveNews::Stopped) return;
    if (news == SaveNews::FolderGone) {
      PrintLine(stderr, time + " The folder of the save is gone; waiting for it to come back");
      continue;
    }
    if (news == SaveNews::FolderBack) {
      PrintLine(stderr, time + " The folder of the save is back; following the save again");
      continue;
    }
    LiveMap map;
    MapReport report;
    if (IsOtherThanFile(savePath)) {
      PrintLine(stderr, time + " Error: " + savePath + " is not a file");
    } else if (MapSaveFile(paths, time + " ", &report) == ExitSuccess) {
      if (ReadLiveMap(paths, report, map)) {
        PublishMap(server, std::move(map));
        continue;
      }
      report.failure = MapFailure::Write;
    }
    PrintLine(stderr, time + " The save could not be mapped; the last good map stays served");
    PublishFailedMap(server, report.failure);
  }
}

// How long a second run waits for a run that serves the save already to say where, while
// that run still makes its first map.
constexpr auto ServedWait = std::chrono::seconds(30);

// The claim of a live run on its save, in the notes file's lock file: held while the run
// serves the save, with where it is served for other runs to read.
struct ServeClaim {
  LockFile file;
  bool held = false;
};

// Where another run serves the save; "" when the save is not served, the claim then taken.
// A run that holds the claim without saying where (it is still making its first map) is
// waited for a while.
std::string ServedElsewhere(ServeClaim& claim) {
  const auto deadline = std::chrono::steady_clock::now() + ServedWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (TakeLock(claim.file, LockSlot::Server, std::chrono::milliseconds(0))) {
      claim.held = true;
      return {};
    }
    const std::string url = ReadLockText(claim.file);
    if (url.starts_with("http://")) return url;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The addresses of the local network to serve and a new secret, as asked on the command
// line; false, with the reason printed, when there are none to serve or no secret could
// be made.
bool PrepareLan(const CommandLine& command, LanAccess& lan) {
  const std::vector<std::string> own = LanAddresses();
  if (command.lanAddress.empty()) {
    lan.addresses = own;
  } else if (std::find(own.begin(), own.end(), command.lanAddress) != own.end()) {
    lan.addresses = {command.lanAddress};
  } else {
    PrintLine(stderr, "Error: " + command.lanAddress +
                          " is not an address of this computer on a network that is up");
    return false;
  }
  if (lan.addresses.empty()) {
    PrintLine(stderr, "Error: this computer has no address on a local network to serve the map on");
    return false;
  }
  lan.secret = NewSecret();
  if (lan.secret.empty()) {
    PrintLine(stderr, "Error: the system gave no random bytes to make the secret link from");
    return false;
  }
  return true;
}

// The links for phones and tablets, and the first one as a QR code to scan.
void PrintLanLinks(const LiveServer& server) {
  const std::vector<std::string> links = LanLinks(server);
  PrintLine(stdout, "On the local network, open the map on a phone or tablet with this link or");
  PrintLine(stdout, "its QR code (anyone who has the link can see the map and write notes):");
  for (const std::string& link : links) PrintLine(stdout, "  " + link);
  const bool colours = StdoutTakesColours();
  for (const std::string& line : QrConsoleLines(QrCodeOf(links.front()), colours)) {
    PrintLine(stdout, line);
  }
}

}  // namespace

int RunLive(const CommandLine& command) {
  const std::string& savePath = command.paths.save;
  const SavePaths followed = SavePathsFor(AbsolutePath(savePath));
  const std::string& followedPath = followed.save;
  // Stop requests are taken from the start, so that one during the first run also
  // ends the tool cleanly, after that run.
  FolderWatchHandle watch =
      WatchFolder(FolderOf(followedPath), followedPath.substr(FileNameStart(followedPath)));
  if (watch) StopWatchOnSignals(*watch);
  // One save is served by one run: a second run says where the first serves it and opens
  // that page, unless asked for a port of its own.
  const std::string notesPath = HasNotesFile(followed) ? followed.notes : std::string();
  ServeClaim claim;
  if (!notesPath.empty() && OpenLockFile(NotesLockPath(notesPath), claim.file)) {
    claim.held = TakeLock(claim.file, LockSlot::Server, std::chrono::milliseconds(0));
    const std::string url = claim.held || command.portGiven ? "" : ServedElsewhere(claim);
    if (!url.empty()) {
      PrintLine(stdout, "This save is already served at " + url + " by another run of tlmaper" +
                            (command.openBrowser ? "; opening the map there" : ""));
      if (command.openBrowser) OpenInBrowser(url);
      return ExitSuccess;
    }
  }
  const SaveStamp stamp = ReadSaveStamp(savePath);
  MapReport report;
  const int status = MapSaveFile(command.paths, "", &report);
  if (status != ExitSuccess) return status;
  if (!watch) {
    PrintLine(stderr, "Error: cannot watch the folder of " + savePath + " for changes");
    return ExitFailure;
  }
  // Stopped during the first run: that run is done, and nothing is served or opened.
  if (StopAsked(*watch)) return ExitSuccess;
  LiveMap map;
  if (!ReadLiveMap(command.paths, report, map)) {
    PrintLine(stderr, "Error: cannot read back the map and page of " + savePath);
    return ExitFailure;
  }
  // The notes the live page keeps go beside the save, which is followed by its full path.
  LanAccess lan;
  if (command.lan && !PrepareLan(command, lan)) return ExitFailure;
  LiveServerHandle server = StartLiveServer(command.port, std::move(map), notesPath, lan);
  if (!server) {
    PrintLine(stderr,
              "Error: no free port to serve the map from " + std::to_string(command.port) + " on");
    return ExitFailure;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(LiveServerPort(*server)) + "/";
  if (claim.held) WriteLockText(claim.file, url);
  PrintLine(stdout, "Serving the live map at " + url + " (press Ctrl+C to stop)");
  if (command.lan) PrintLanLinks(*server);
  if (command.openBrowser) OpenInBrowser(url);
  FollowSave(*watch, *server, followed, stamp);
  if (claim.held) WriteLockText(claim.file, "");
  // Nothing is being written now: the outputs are whole, whatever a stalled client
  // still holds open.
  if (!StopLiveServer(*server)) {
    std::fflush(nullptr);
    std::_Exit(ExitSuccess);
  }
  return ExitSuccess;
}

}  // namespace tlmaper
