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

// An RGBA8 picture, rows top to bottom. One made in memory (a download, a test) holds its pixels
// in rgba. One loaded from the content folder is sized and checked from its file when loaded and
// decodes its pixels when they are first asked for: a level's build pays nothing for pictures
// until they are drawn, a run that draws nothing never decodes them, and a renderer that has
// uploaded them lets them go (they decode again from the file should anyone ask).
class Picture : public Asset {
 public:
  static constexpr const char* kKind = "picture";
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // pixels made in memory; a content picture's come from Pixels()

  // The pixels: rgba, or for a content picture its file decoded now if not held. Empty when the
  // file no longer decodes to the size it was loaded with (logged as an error once). The
  // reference holds until ReleasePixels.
  const std::vector<std::uint8_t>& Pixels() const;
  // Frees a content picture's decoded pixels; pixels made in memory are kept.
  void ReleasePixels() const;
  // Makes this a content picture whose pixels decode from file on first use; decoded, when
  // given, are that file's pixels already decoded, held until released like any others.
  void DecodeOnUse(std::filesystem::path file, std::vector<std::uint8_t> decoded = {});

 private:
  struct FileSource;
  std::shared_ptr<FileSource> source_;
};

// Decoded sound: interleaved 16-bit samples, as the mixer takes them (floats would hold twice
// the memory for nothing the mixer keeps).
class SoundClip : public Asset {
 public:
  static constexpr const char* kKind = "sound";
  std::string name;  // file name without extension
  int sampleRate = 44100;
  int channels = 1;
  std::vector<std::int16_t> samples;
  // Sample i in -1..1.
  float sample(std::size_t i) const { return static_cast<float>(samples[i]) / 32767.0f; }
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
// The file a content-relative path with its extension names, when the path stays inside the
// content folder; whether it exists is for the reader to find out.
std::optional<std::filesystem::path> ContentFile(std::string_view path);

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

// When a content picture's pixels are decoded. OnFirstUse (the default): LoadPicture reads the
// file's header and walks its chunks (a missing, fake, oversized or truncated picture is refused
// there), and the pixels are decoded by the first Picture::Pixels(); a picture whose compressed
// data is broken is then reported at its first draw and drawn without it. AtLoad: LoadPicture
// decodes at once and refuses a picture that does not decode, so whatever names it fails to
// load: what a content check wants.
enum class PictureDecoding { OnFirstUse, AtLoad };
void SetPictureDecoding(PictureDecoding when);
PictureDecoding GetPictureDecoding();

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
