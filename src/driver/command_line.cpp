/*
 * Turns the arguments into a CommandLine and prints the usage, help and version texts. "--live" as
 * the first argument sends the rest to ParseLive, which accepts its options in any order plus
 * exactly one save. Any other command must be a single argument. Every rejection returns a default
 * CommandLine, whose action is Usage. The three output paths come from the save path through
 * SavePathsFor.
 */
#include "driver/command_line.h"

#include <optional>
#include <string_view>

#include "base/message_line.h"
#include "base/text.h"
#include "live/lan_addresses.h"

namespace tlmaper {

SavePaths SavePathsFor(const std::string& savePath) {
  const std::string stem = FileStem(savePath);
  // The outputs share the save's stem: with a stem of saves/world they are saves/world.bmp,
  // saves/world.html and saves/world.notes.json.
  return {savePath, stem + ".bmp", stem + ".html", stem + ".notes.json"};
}

namespace {

std::optional<int> ParsePort(std::string_view text) {
  // At most five digits, so the sum cannot overflow an int; "08642" reads as 8642, while "0" and
  // "70000" fall outside 1..65535 and are refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

// The options after "--live", in any order, and exactly one save.
CommandLine ParseLive(int argc, const char* const* argv) {
  CommandLine live;
  bool haveSave = false;
  // Starts at 2 to skip the program name and the "--live" already matched.
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--no-open") {
      live.openBrowser = false;
    } else if (argument == "--lan") {
      live.lan = true;
      // An address may follow; the save never looks like one to the player.
      if (i + 1 < argc && IsLanAddressText(argv[i + 1])) live.lanAddress = argv[++i];
    } else if (argument == "--port" && i + 1 < argc) {
      const std::optional<int> port = ParsePort(argv[++i]);
      if (!port) return {};
      live.port = *port;
      live.portGiven = true;
    } else if (argument.starts_with("--") || haveSave) {
      return {};
    } else {
      live.paths = SavePathsFor(std::string(argument));
      haveSave = true;
    }
  }
  // Options without a save are rejected too; the action is only set once everything has been read.
  if (!haveSave) return {};
  live.action = Action::Live;
  return live;
}

std::string VersionLine() {
  return std::string("Tidelorn Mapper v") + TLMAPER_VERSION;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  // "--live" is checked before the argument count because a live run takes any number of options.
  if (argc >= 2 && std::string_view(argv[1]) == "--live") return ParseLive(argc, argv);
  CommandLine command;
  if (argc != 2) return command;
  const std::string_view argument = argv[1];
  // Asked for, the usage and the version are answers, not errors.
  if (argument == "-h" || argument == "--help") {
    command.action = Action::Help;
  } else if (argument == "--version") {
    command.action = Action::Version;
  } else {
    // Any other single argument, whatever it looks like, is taken as the path of the save.
    command.action = Action::Map;
    command.paths = SavePathsFor(std::string(argument));
  }
  return command;
}

void PrintLine(std::FILE* stream, const std::string& line) {
  PrintMessageLine(stream, line);
}

void PrintUsage() {
  PrintLine(stdout, VersionLine());
  PrintLine(stdout, "Usage:");
  PrintLine(stdout, "tlmaper.exe savefile.xml");
}

void PrintHelp() {
  PrintUsage();
  PrintLine(stdout, "  -h, --help   print this help");
  PrintLine(stdout, "  --version    print the version");
  PrintLine(stdout,
            "  --live       serve the map on this computer, updated each time the save changes");
  // The default shown is DefaultLivePort itself, so the help cannot disagree with the value
  // actually used.
  PrintLine(stdout, "  --port N     with --live: serve on port N, or the next free one (default " +
                        std::to_string(DefaultLivePort) + ")");
  PrintLine(stdout, "  --no-open    with --live: do not open the map in the browser");
  PrintLine(stdout,
            "  --lan [ADDRESS]  with --live: serve the map to phones and tablets on the local");
  PrintLine(stdout,
            "               network too (on ADDRESS, or on every address of this computer),");
  PrintLine(stdout, "               to those who have the secret link printed (or its QR code)");
}

void PrintVersion() {
  PrintLine(stdout, VersionLine());
}

}  // namespace tlmaper
