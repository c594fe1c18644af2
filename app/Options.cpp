/*
 * Turns command-line arguments into an Options record or one error line, builds the help text, and
 * reads files that flags name. A single static table drives both parsing and help: a row holds the
 * flag's name, its value placeholder, its help text and a function that checks the value and
 * stores it. ParseOptions finds the row for an argument, settles where its value comes from and
 * calls that function, stopping at the first error. Parsing only stores paths; opening and
 * checking a file is left to ReadOptionFile, which shares no state with the table.
 */
#include "app/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <functional>
#include <string_view>

#include "engine/core/Log.h"

namespace {

// The three views own no text. The rows use string literals, which outlive the table; a name built
// from a temporary string would dangle.
struct Flag {
  std::string_view name;
  std::string_view valueName;  // empty: a switch
  std::string_view help;
  std::function<std::string(Options&, std::string_view value)> apply;  // returns an error or ""
};

// Writes out only on success, so a failed parse leaves the earlier value in place.
std::string ParseCount(std::string_view flag, std::string_view v, std::optional<std::int64_t>& out) {
  std::int64_t n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // from_chars skips no white space and stops at the first character that is not a digit, so the
  // end check is what rejects "12x". Empty text and a number too large for 64 bits come back
  // through ec.
  if (ec != std::errc() || p != v.data() + v.size() || n < 0)
    return std::string(flag) + ": expected a whole number of 0 or more, got '" + std::string(v) + "'";
  out = n;
  return "";
}

// "WxH" in pixels, each side 16..8192.
std::string ParseSize(std::string_view v, Options& o) {
  // Splits at the first 'x': "1280x720" gives 1280 and 720, while "1x2x3" leaves "2x3" for the
  // height, which ParseCount rejects.
  const std::size_t x = v.find('x');
  std::optional<std::int64_t> w, h;
  // The order matters: w and h are dereferenced only after both ParseCount calls have filled them.
  // Their own messages are dropped for the single one below, which states the whole format.
  const bool ok = x != std::string_view::npos && ParseCount("--size", v.substr(0, x), w).empty() &&
                  ParseCount("--size", v.substr(x + 1), h).empty() && *w >= 16 && *h >= 16 && *w <= 8192 && *h <= 8192;
  if (!ok) return "--size: expected WIDTHxHEIGHT in pixels (16 to 8192 each), got '" + std::string(v) + "'";
  // The 8192 limit makes the narrowing to int lossless, and both sides are stored only once both
  // have passed.
  o.width = static_cast<int>(*w);
  o.height = static_cast<int>(*h);
  return "";
}

// Built once, on the first call, and never changed, so ParseOptions can keep a pointer to a row.
// Row order is the order of the help text.
const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      {"--help", "", "show this help and exit", [](Options& o, std::string_view) { o.help = true; return std::string(); }},
      {"--version", "", "print the version and exit", [](Options& o, std::string_view) { o.version = true; return std::string(); }},
      {"--headless", "", "no window, no audio device: the same simulation, stepped at a fixed frame time",
       [](Options& o, std::string_view) { o.headless = true; return std::string(); }},
      {"--content", "DIR", "the content folder (default: the built content folder)",
       [](Options& o, std::string_view v) { o.contentDir = std::string(v); return std::string(); }},
      {"--prefs", "PATH", "the preferences store (default: $XDG_DATA_HOME/jibstack/prefs.sqlite3)",
       [](Options& o, std::string_view v) { o.prefsPath = std::string(v); return std::string(); }},
      {"--scene", "NAME", "the scene to start in (default: the first of the build list)",
       [](Options& o, std::string_view v) { o.scene = std::string(v); return std::string(); }},
      {"--frames", "N", "run N frames, then exit",
       [](Options& o, std::string_view v) { return ParseCount("--frames", v, o.frames); }},
      {"--level", "NAME", "play the level NAME (a template under Levels/) in the scene PlayLevel",
       [](Options& o, std::string_view v) { o.level = std::string(v); return std::string(); }},
      {"--seconds", "S", "end a PlayLevel run after S simulated seconds (default 900); it prints one JSON result line",
       [](Options& o, std::string_view v) {
         // Options::seconds is a plain integer with a default, not an optional, so the number goes
         // through a local and the default stays when parsing fails.
         std::optional<std::int64_t> s;
         std::string e = ParseCount("--seconds", v, s);
         if (e.empty()) o.seconds = *s;
         return e;
       }},
      {"--screenshot", "FILE.png", "render the last frame off-screen to a PNG (no display needed)",
       [](Options& o, std::string_view v) { o.screenshot = std::string(v); return std::string(); }},
      {"--size", "WxH", "the window's size, and the screen a headless run and its screenshot have (default 1280x720)",
       [](Options& o, std::string_view v) { return ParseSize(v, o); }},
      {"--input", "FILE", "replay an input timeline (times in real seconds since the run began)",
       [](Options& o, std::string_view v) { o.inputFile = std::string(v); return std::string(); }},
      {"--record", "FILE", "write the replay of the level played to FILE (an input timeline --input plays again)",
       [](Options& o, std::string_view v) { o.record = std::string(v); return std::string(); }},
      {"--trace", "NAME", "per physics step, one CSV line t,name,x,y,z,vx,vy,vz for that object (repeatable)",
       [](Options& o, std::string_view v) { o.trace.emplace_back(v); return std::string(); }},
      {"--trace-out", "FILE", "where --trace writes (default: standard output)",
       [](Options& o, std::string_view v) { o.traceOut = std::string(v); return std::string(); }},
      {"--autoplay", "NAME", "the autopilot plays the level NAME, or \"all\" of them in order, and reports each",
       [](Options& o, std::string_view v) { o.autoplay = std::string(v); return std::string(); }},
      {"--platform-url", "URL", "deliver the platform events to this http(s) address (default: keep them queued)",
       [](Options& o, std::string_view v) { o.platformUrl = std::string(v); return std::string(); }},
      {"--user-data", "FILE", "sign in at start-up with the player record in FILE (JSON)",
       [](Options& o, std::string_view v) { o.userData = std::string(v); return std::string(); }},
      {"--ads", "FILE", "ad records (a JSON array) handed to the ad manager when the menu opens",
       [](Options& o, std::string_view v) { o.ads = std::string(v); return std::string(); }},
      {"--developer", "", "developer shortcuts: W wins the level, R shows the rank-up panel, left Alt chords edit progress",
       [](Options& o, std::string_view) { o.developer = true; return std::string(); }},
      {"--quality", "low|medium|high", "how the 3D scene is drawn: shadow detail and edge smoothing (default: low on software GL, else high)",
       [](Options& o, std::string_view v) {
         // Checked here so that later code sees one of these three words, or the empty default
         // when the flag was not given.
         if (v != "low" && v != "medium" && v != "high") return "--quality: expected low, medium or high, got '" + std::string(v) + "'";
         o.quality = std::string(v);
         return std::string();
       }},
      {"--check-content", "", "load every scene and template, report each error, exit 1 if any",
       [](Options& o, std::string_view) { o.checkContent = true; return std::string(); }},
      {"--dump-prefs", "", "print every stored key and value as one JSON object and exit",
       [](Options& o, std::string_view) { o.dumpPrefs = true; return std::string(); }},
      {"--reset-settings", "", "put every setting (controls, sound, screen) back to its default, then start; progress stays",
       [](Options& o, std::string_view) { o.resetSettings = true; return std::string(); }},
  };
  return flags;
}

}  // namespace

// On an error the options hold whatever the earlier arguments set, so check error before using
// them. A repeated flag overwrites its earlier value, except --trace, which appends.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view inlineValue;
    bool hasInline = false;
    // Only the first '=' splits, so "--scene=a=b" gives the value "a=b".
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      // Kept apart from the value because "--scene=" and "--help=" have an empty inline value,
      // which must not pass for none at all.
      hasInline = true;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : Flags())
      if (f.name == arg) flag = &f;
    if (!flag) {
      r.error = "unknown option '" + std::string(arg) + "' (see --help)";
      return r;
    }
    std::string_view value;
    if (!flag->valueName.empty()) {
      if (hasInline) {
        value = inlineValue;
      } else if (i + 1 < args.size()) {
        // Steps past the value so the loop does not read it as a flag. The next argument is taken
        // whatever it looks like: "--frames -1" reaches ParseCount, which reports the negative
        // number.
        value = args[++i];
      } else {
        r.error = std::string(arg) + ": missing value " + std::string(flag->valueName);
        return r;
      }
      // Several options use an empty value to mean the default, so an empty one given on purpose
      // is refused rather than silently treated as unset.
      if (value.empty()) {
        r.error = std::string(arg) + ": empty value";
        return r;
      }
    } else if (hasInline) {
      r.error = std::string(arg) + ": takes no value";
      return r;
    }
    if (std::string e = flag->apply(r.options, value); !e.empty()) {
      r.error = e;
      return r;
    }
  }
  return r;
}

std::string UsageText() {
  std::string s =
      "Usage: jibstack [options]\n"
      "Jibstack: a construction-crane game. Without options it opens the game window.\n\nOptions:\n";
  for (const Flag& f : Flags()) {
    std::string left = "  " + std::string(f.name);
    if (!f.valueName.empty()) left += " " + std::string(f.valueName);
    // Help starts at column 24. "  --screenshot FILE.png" is 23 characters and gets one space of
    // padding; "  --quality low|medium|high" is 27, so it runs over and gets two spaces instead.
    if (left.size() < 24) left.resize(24, ' ');
    else left += "  ";
    s += left + std::string(f.help) + "\n";
  }
  return s;
}

bool ReadOptionFile(std::string_view flag, const std::filesystem::path& path, std::string& out, std::string& why,
                    std::uintmax_t maxBytes) {
  // Cleared first, so a failed read or a blank file leaves no old text in out.
  out.clear();
  const std::string shown = "'" + host::log::Excerpt(path.string()) + "'";
  std::error_code ec;
  // Opening a folder as a stream can succeed on some platforms and fail only on reading, so it is
  // caught here with a clearer message. With ec passed, a missing path yields false instead of
  // throwing and fails at the open below.
  if (std::filesystem::is_directory(path, ec)) {
    why = "cannot read " + shown + ": it is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read " + shown;
    return false;
  }
  // One byte past the limit tells a file of exactly maxBytes from a larger one.
  std::string text(static_cast<std::size_t>(maxBytes) + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is the normal case here; only
  // badbit means a real read error.
  if (in.bad()) {
    why = "cannot read " + shown;
    return false;
  }
  // Cuts the zero-filled buffer to the bytes actually read: a 5-byte file leaves 5 characters.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > maxBytes) {
    why = shown + " is larger than " + std::to_string(maxBytes) + " bytes; it is not read";
    return false;
  }
  // all_of is true for an empty range, so a file of zero bytes lands here too. The unsigned char
  // parameter matters: isspace is undefined for negative values, which bytes above 127 may have as
  // plain char.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) {
    host::log::Warning("{}: {} is empty; it is ignored", flag, shown);
    return true;
  }
  out = std::move(text);
  return true;
}
