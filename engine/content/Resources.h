#pragma once
// Resources: content loaded by path under the content folder, owned by the host once loaded.
// A path names a file without its extension ("rankStrings", "Levels/Level8a", "Audio/FillChime")
// or a folder ("Audio/BarrelCrashSounds"). Loads are cached; a failed load logs an error naming
// the file (and object path and field, for templates) and returns none.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace host {

class Object;
class Runtime;

class TextAsset : public Asset {
 public:
  static constexpr const char* kKind = "text";
  std::string text;
};

// Decoded RGBA8 picture, rows top to bottom.
class Picture : public Asset {
 public:
  static constexpr const char* kKind = "picture";
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decoded sound: interleaved float samples in -1..1.
class SoundClip : public Asset {
 public:
  static constexpr const char* kKind = "sound";
  std::string name;  // file name without extension
  int sampleRate = 44100;
  int channels = 1;
  std::vector<float> samples;
  float length() const {
    return channels > 0 && sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(channels * sampleRate) : 0.0f;
  }
};

// Where a content problem is: file, object path inside it ("Crane/Boom/Trolley"), field.
struct ContentError {
  std::string file;
  std::string objectPath;
  std::string field;
  std::string message;
  std::string ToString() const;  // "file: object path: field: message"
};

namespace Resources {

void SetRoot(std::filesystem::path contentDir);
const std::filesystem::path& Root();

// The file a resource path resolves to: the first existing of path + .json, .txt, .csv, .png,
// .wav, .ogg (or the path itself when it already names a file), else the folder of that name.
// None for paths that leave the content folder (absolute, "..") or name nothing.
std::optional<std::filesystem::path> Resolve(std::string_view path);

AssetRef<TextAsset> LoadText(std::string_view path);
AssetRef<Picture> LoadPicture(std::string_view path);
AssetRef<SoundClip> LoadSound(std::string_view path);
// Every sound file (.wav, .ogg) directly inside the folder, ordered by file name (plain byte
// order: "Crash10" before "Crash2"); subfolders are not entered. Files that fail are logged and left out.
std::vector<AssetRef<SoundClip>> LoadAllSounds(std::string_view folder);
// A template: the root of an object tree held in the current runtime's asset scene (no
// lifecycle; instantiate it to use it). Cached per runtime. None when it fails to load.
Object* LoadTemplate(std::string_view path);
// The same, with the errors handed back instead of only logged.
Object* LoadTemplate(std::string_view path, std::vector<ContentError>& errors);

// Reads a file of the content folder whole, uncached (size-capped at 64 MiB); none with why set
// when it cannot.
[[nodiscard]] std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& why);

// Drops every cached resource (templates are dropped with their runtime anyway).
void Clear();

// Whether LoadPicture decodes pixels (the default). A run that draws nothing (headless, no
// screenshot) turns it off: pictures are then checked and sized from their header and keep no
// pixels, which nobody there reads. Pictures already loaded keep theirs.
void SetPicturePixels(bool decode);
bool PicturePixels();

// Largest picture side accepted, in pixels: bigger files are refused before decoding.
inline constexpr int kMaxPictureSide = 8192;

// Decodes a PNG or JPEG held in memory (a download, say) into RGBA8. A side over maxSide (and
// over kMaxPictureSide whatever maxSide says) is refused from the header, before anything is
// allocated; on failure why says what was wrong and nothing is returned.
std::optional<Picture> DecodePicture(std::string_view bytes, int maxSide, std::string& why);

// Asset fields name their kind (TextAsset::kKind, ...); LoadAsset finds the loader by kind. Other
// layers may register loaders of their own kinds (a kind registered twice keeps the last).
using AssetLoader = std::function<std::shared_ptr<const Asset>(std::string_view path)>;
void RegisterAssetKind(std::string kind, AssetLoader loader);
// None when the kind is unknown or the load fails (the loader has logged why).
std::shared_ptr<const Asset> LoadAsset(std::string_view kind, std::string_view path);

}  // namespace Resources

}  // namespace host
