#pragma once
// The command line of `jibstack`. Parsing never exits: it returns the options or one error line
// that names the flag, and main turns that into exit code 2.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool checkContent = false;
  bool dumpPrefs = false;
  bool developer = false;            // the developer shortcuts answer
  bool resetSettings = false;        // the stored settings go before the game starts
  std::filesystem::path contentDir;  // empty: the built content folder
  std::filesystem::path prefsPath;   // empty: the default store location
  std::string scene;                 // empty: build index 0
  std::optional<std::int64_t> frames;
  std::string level;                 // not empty: the level the play scene loads (implies --scene PlayLevel)
  std::int64_t seconds = 900;        // bound on simulated seconds of a play-scene run
  std::filesystem::path screenshot;  // render the last frame to this PNG
  int width = 1280;                  // --size: the window, the headless screen and the screenshot
  int height = 720;
  std::filesystem::path inputFile;   // an input timeline to replay
  std::filesystem::path record;      // not empty: where the replay of the level played is written
  std::vector<std::string> trace;    // object names traced per physics step
  std::filesystem::path traceOut;    // empty: standard output
  std::string autoplay;              // not empty: a level name, or "all", for the autopilot
  std::string platformUrl;           // empty: batches stay queued in the outbox
  std::filesystem::path userData;    // a signed-in player's record to start with
  std::filesystem::path ads;         // ad records handed to the ad manager when the menu opens
  std::string quality;               // "low", "medium" or "high"; empty: chosen by the graphics
};

struct ParseResult {
  Options options;
  std::string error;  // one line, naming the flag; empty when the line was fine
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

// Largest --user-data or --ads file read. A player record and a menu's ad records are a few
// hundred bytes; reading a huge file whole would only cost memory before the reader refuses it.
inline constexpr std::uintmax_t kMaxOptionFileBytes = std::uintmax_t{1} << 20;

// Reads the file a flag names (--user-data, --ads) into out. False, with why (naming the file),
// when it cannot be read or holds more than maxBytes; nothing past maxBytes is read. A file that
// holds nothing but white space reads as "" and logs a warning naming the flag, so an empty file
// is never ignored without a word.
[[nodiscard]] bool ReadOptionFile(std::string_view flag, const std::filesystem::path& path, std::string& out,
                                  std::string& why, std::uintmax_t maxBytes = kMaxOptionFileBytes);
