#pragma once
// Resources: content loaded by path under the content folder, owned by the host once loaded.
// A path names a file without its extension ("rankStrings", "Levels/Level8a", "Audio/FillChime")
// or a folder ("Audio/BarrelCrashSounds"). Loads are cached; a failed load logs an error naming
// the file (and object path and field, for templates) and returns none.

#include <cstdint>
#include <filesystem>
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

// The file a resource path resolves to (first existing of the known extensions), if any.
std::optional<std::filesystem::path> Resolve(std::string_view path);

AssetRef<TextAsset> LoadText(std::string_view path);
AssetRef<Picture> LoadPicture(std::string_view path);
AssetRef<SoundClip> LoadSound(std::string_view path);
// Every sound file directly inside the folder, ordered by file name.
std::vector<AssetRef<SoundClip>> LoadAllSounds(std::string_view folder);
// A template: the root of an object tree held in the current runtime's asset scene (no
// lifecycle; instantiate it to use it). Cached per runtime. None when it fails to load.
Object* LoadTemplate(std::string_view path);
// The same, with the errors handed back instead of only logged.
Object* LoadTemplate(std::string_view path, std::vector<ContentError>& errors);

// Drops every cached resource (templates are dropped with their runtime anyway).
void Clear();

}  // namespace Resources

}  // namespace host
