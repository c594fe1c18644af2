#include "engine/content/Resources.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>

#include "engine/content/TemplateCache.h"
#include "engine/core/Log.h"

// The one stb_image implementation of the project, kept internal (static) so no other library's
// copy can clash with it. Only PNG: our generators write nothing else.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace host {

std::string ContentError::ToString() const {
  std::string out = file.empty() ? std::string("(content)") : file;
  for (const std::string* part : {&objectPath, &field})
    if (!part->empty()) out += ": " + *part;
  out += ": " + message;
  return out;
}

namespace Resources {
namespace {

namespace fs = std::filesystem;

// Text files are read whole; nothing authored comes near this.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
// About twelve minutes of 48 kHz stereo: far beyond any clip the game plays.
constexpr sf_count_t kMaxSoundSamples = sf_count_t{1} << 26;
constexpr int kMaxSoundChannels = 8;

constexpr std::array<const char*, 6> kAllExtensions{".json", ".txt", ".csv", ".png", ".wav", ".ogg"};
constexpr std::array<const char*, 3> kTextExtensions{".json", ".txt", ".csv"};
constexpr std::array<const char*, 1> kPictureExtensions{".png"};
constexpr std::array<const char*, 2> kSoundExtensions{".wav", ".ogg"};

struct State {
  std::mutex mutex;
  fs::path root = "content";
  // Keyed by the file loaded, so a clip reached by path and through its folder is one clip.
  std::map<std::string, AssetRef<TextAsset>> texts;
  std::map<std::string, AssetRef<Picture>> pictures;
  // The same by the path asked for, so a picture named again costs no look on disk.
  std::map<std::string, AssetRef<Picture>, std::less<>> picturesByPath;
  std::map<std::string, AssetRef<SoundClip>> sounds;
  std::map<std::string, AssetLoader, std::less<>> kinds;
  PictureDecoding pictureDecoding = PictureDecoding::OnFirstUse;
};

State& S() {
  static State state;
  return state;
}

// A resource path stays inside the content folder: relative, no "..", forward slashes, and no NUL
// (the file system would stop reading the name there: "..\0x" is "..").
bool SafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find(':') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

template <std::size_t N>
std::optional<fs::path> ResolveWith(std::string_view path, const std::array<const char*, N>& extensions) {
  if (!SafePath(path)) return std::nullopt;
  const fs::path base = S().root / fs::path(std::string(path));
  std::error_code ec;
  const std::string given = base.extension().string();
  for (const char* e : extensions)
    if (given == e && fs::is_regular_file(base, ec)) return base;
  for (const char* e : extensions) {
    fs::path candidate = base;
    candidate += e;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

// The resource path without a known extension: what Asset::path records.
std::string ResourceName(std::string_view path) {
  for (const char* e : kAllExtensions) {
    const std::string_view ext(e);
    if (path.size() > ext.size() && path.substr(path.size() - ext.size()) == ext)
      return std::string(path.substr(0, path.size() - ext.size()));
  }
  return std::string(path);
}

}  // namespace

namespace {

// A content file open for reading, with its size checked against the cap; closed with its end.
// Plain descriptor reads: a level's build reads a few dozen small files, and a stream's buffer
// and locale set-up cost more than reading them.
class OpenFile {
 public:
  OpenFile(const fs::path& file, std::string& why) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (fd_ < 0) {
      missing_ = errno == ENOENT || errno == ENOTDIR;
      why = std::error_code(errno, std::generic_category()).message();
    } else if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      why = "is not a file that can be read";
    } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
      why = fmt::format("{} bytes is more than the {} bytes a content file may have", info.st_size, kMaxFileBytes);
    } else {
      size_ = static_cast<std::uint64_t>(info.st_size);
      ok_ = true;
    }
  }
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool ok() const { return ok_; }
  bool missing() const { return missing_; }  // nothing of that name to open
  std::uint64_t size() const { return size_; }
  // Reads n bytes from offset at; false (why set) when the file has fewer or a read fails.
  bool ReadAt(std::uint64_t at, char* out, std::size_t n, std::string& why) const {
    for (std::size_t got = 0; got < n;) {
      const ssize_t r = ::pread(fd_, out + got, n - got, static_cast<off_t>(at + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        why = "could not be read";
        return false;
      }
      got += static_cast<std::size_t>(r);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_ = 0;
  bool ok_ = false;
  bool missing_ = false;
};

}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& why) {
  const OpenFile in(file, why);
  if (!in.ok()) return std::nullopt;
  std::string text(static_cast<std::size_t>(in.size()), '\0');
  if (!in.ReadAt(0, text.data(), text.size(), why)) return std::nullopt;
  return text;
}

namespace {

AssetRef<SoundClip> LoadSoundFile(const fs::path& file, std::string resourcePath) {
  const std::string key = file.string();
  {
    std::lock_guard lock(S().mutex);
    if (auto it = S().sounds.find(key); it != S().sounds.end()) return it->second;
  }
  SF_INFO info{};
  SNDFILE* sf = sf_open(key.c_str(), SFM_READ, &info);
  if (!sf) {
    log::Error("Sound '{}' ({}) could not be decoded: {}; it stays silent", resourcePath, key, sf_strerror(nullptr));
    return nullptr;
  }
  if (info.channels < 1 || info.channels > kMaxSoundChannels || info.samplerate <= 0 || info.frames < 0 ||
      info.frames > kMaxSoundSamples / info.channels) {
    log::Error("Sound '{}' ({}) has {} channels, {} Hz, {} frames: not a clip we play; refused", resourcePath, key,
               info.channels, info.samplerate, static_cast<long long>(info.frames));
    sf_close(sf);
    return nullptr;
  }
  auto clip = std::make_shared<SoundClip>();
  clip->path = std::move(resourcePath);
  clip->name = file.stem().string();
  clip->sampleRate = info.samplerate;
  clip->channels = info.channels;
  const auto channels = static_cast<std::size_t>(info.channels);
  clip->samples.resize(static_cast<std::size_t>(info.frames) * channels);
  // Read as floats, which libsndfile scales to -1..1 from every format, a block at a time.
  constexpr sf_count_t kBlockFrames = 4096;
  std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * channels);
  sf_count_t got = 0;
  while (got < info.frames) {
    const sf_count_t n = sf_readf_float(sf, block.data(), std::min(kBlockFrames, info.frames - got));
    if (n <= 0) break;
    std::int16_t* out = clip->samples.data() + static_cast<std::size_t>(got) * channels;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) * channels; ++i) {
      const float v = std::isnan(block[i]) ? 0.0f : std::clamp(block[i], -1.0f, 1.0f);
      out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    got += n;
  }
  sf_close(sf);
  if (got < info.frames) clip->samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
  std::lock_guard lock(S().mutex);
  return S().sounds.emplace(key, std::move(clip)).first->second;
}

}  // namespace

void SetRoot(std::filesystem::path contentDir) {
  {
    std::lock_guard lock(S().mutex);
    S().root = std::move(contentDir);
  }
  Clear();
}

const std::filesystem::path& Root() { return S().root; }

std::optional<std::filesystem::path> ContentFile(std::string_view path) {
  if (!SafePath(path)) return std::nullopt;
  return S().root / fs::path(std::string(path));
}

std::optional<std::filesystem::path> Resolve(std::string_view path) {
  if (auto file = ResolveWith(path, kAllExtensions)) return file;
  if (!SafePath(path)) return std::nullopt;
  const fs::path dir = S().root / fs::path(std::string(path));
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return dir;
  return std::nullopt;
}

AssetRef<TextAsset> LoadText(std::string_view path) {
  const std::optional<fs::path> file = ResolveWith(path, kTextExtensions);
  if (!file) {
    log::Error("No text '{}' under the content folder '{}' (tried .json, .txt, .csv)", path, Root().string());
    return nullptr;
  }
  const std::string key = file->string();
  {
    std::lock_guard lock(S().mutex);
    if (auto it = S().texts.find(key); it != S().texts.end()) return it->second;
  }
  std::string why;
  std::optional<std::string> text = ReadFile(*file, why);
  if (!text) {
    log::Error("Text '{}' ({}) could not be read: {}", path, key, why);
    return nullptr;
  }
  auto asset = std::make_shared<TextAsset>();
  asset->path = ResourceName(path);
  asset->text = std::move(*text);
  std::lock_guard lock(S().mutex);
  return S().texts.emplace(key, std::move(asset)).first->second;
}

namespace {

std::uint32_t BigEndian32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]};
}

constexpr unsigned char kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

bool IsPng(std::string_view bytes) {
  return bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// A PNG's chunks laid out whole, each inside the file of size bytes, image data among them and
// IEND closing them: what a file cut short or spliced breaks, found without decoding (the
// compressed data itself is checked only by decoding it). fetch(at, out) reads the 8 bytes of a
// chunk's length and type at offset at.
template <class Fetch>
bool PngChunksWhole(std::uint64_t size, Fetch&& fetch, std::string& why) {
  bool imageData = false;
  for (std::uint64_t at = sizeof kPngSignature, n = 0;; ++n) {
    // Each chunk: length, type, data, checksum.
    char head[8];
    if (size - at < 12 || !fetch(at, head)) {
      why = "the file is cut short: it has no closing IEND chunk";
      return false;
    }
    const std::uint32_t length = BigEndian32(head);
    const std::string_view type(head + 4, 4);
    if (length > size - at - 12) {
      why = fmt::format("chunk {} says it holds {} bytes, more than the rest of the file", n, length);
      return false;
    }
    if (type == "IDAT") imageData = true;
    if (type == "IEND") {
      if (!imageData) why = "it holds no image data (no IDAT chunk)";
      return imageData;
    }
    at += 12 + std::uint64_t{length};
  }
}

// The picture's size from its header; false (why set) when it is no picture stb reads or a side
// is over the bound.
bool SizeFromHeader(std::string_view bytes, int maxSide, int& w, int& h, std::string& why) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    why = "too many bytes";
    return false;
  }
  int channels = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                             &channels)) {
    why = std::string("not a picture we can read: ") + stbi_failure_reason();
    return false;
  }
  const int limit = std::min(maxSide, kMaxPictureSide);
  if (w <= 0 || h <= 0 || w > limit || h > limit) {
    why = fmt::format("{}x{} px; pictures may be at most {} px a side", w, h, limit);
    return false;
  }
  return true;
}

std::optional<Picture> ReadPicture(std::string_view bytes, int maxSide, std::string& why) {
  int w = 0, h = 0, channels = 0;
  // The header first: a huge picture is refused before anything is allocated for it.
  if (!SizeFromHeader(bytes, maxSide, w, h, why)) return std::nullopt;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
  if (!pixels) {
    why = std::string("could not be decoded: ") + stbi_failure_reason();
    return std::nullopt;
  }
  Picture picture;
  picture.width = w;
  picture.height = h;
  picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return picture;
}

// A content picture's size, checked without decoding: the header, and for a PNG its chunks, read
// from the file as the walk goes (a few small reads, not the whole file). Other formats are read
// whole and left to their decoder.
std::optional<Picture> SizePictureFile(const fs::path& file, std::string& why, bool& missing) {
  const OpenFile in(file, why);
  missing = in.missing();
  if (!in.ok()) return std::nullopt;
  const std::uint64_t size = in.size();
  constexpr std::size_t kHeadBytes = 4096;
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadBytes)), '\0');
  if (!in.ReadAt(0, head.data(), head.size(), why)) return std::nullopt;
  if (!IsPng(head) && head.size() < size) {
    head.resize(static_cast<std::size_t>(size));
    if (!in.ReadAt(kHeadBytes, head.data() + kHeadBytes, head.size() - kHeadBytes, why)) return std::nullopt;
  }
  Picture sized;
  if (!SizeFromHeader(head, kMaxPictureSide, sized.width, sized.height, why)) return std::nullopt;
  if (IsPng(head)) {
    auto fetch = [&](std::uint64_t at, char* out) {
      if (at + 8 <= head.size()) {
        std::memcpy(out, head.data() + at, 8);
        return true;
      }
      std::string unused;
      return in.ReadAt(at, out, 8, unused);
    };
    if (!PngChunksWhole(size, fetch, why)) return std::nullopt;
  }
  return sized;
}

}  // namespace

std::optional<Picture> DecodePicture(std::string_view bytes, int maxSide, std::string& why) {
  return ReadPicture(bytes, maxSide, why);
}

AssetRef<Picture> LoadPicture(std::string_view path) {
  {
    std::lock_guard lock(S().mutex);
    if (auto it = S().picturesByPath.find(path); it != S().picturesByPath.end()) return it->second;
  }
  const bool atLoad = GetPictureDecoding() == PictureDecoding::AtLoad;
  // The usual name, a path without its extension, has its .png opened straight away rather than
  // looked for first; any other name, or that file missing, is resolved as every resource is.
  std::optional<fs::path> file;
  bool opened = false;
  if (!atLoad && SafePath(path) && ResourceName(path) == path) {
    file = S().root / fs::path(std::string(path) + ".png");
    opened = true;
  } else {
    file = ResolveWith(path, kPictureExtensions);
  }
  for (;;) {
    if (!file) {
      log::Error("No picture '{}' under the content folder '{}' (tried .png)", path, Root().string());
      return nullptr;
    }
    const std::string key = file->string();
    {
      std::lock_guard lock(S().mutex);
      if (auto it = S().pictures.find(key); it != S().pictures.end())
        return S().picturesByPath.emplace(std::string(path), it->second).first->second;
    }
    std::string why;
    bool missing = false;
    std::optional<Picture> decoded;
    if (atLoad) {
      if (std::optional<std::string> bytes = ReadFile(*file, why)) decoded = ReadPicture(*bytes, kMaxPictureSide, why);
    } else {
      decoded = SizePictureFile(*file, why, missing);
    }
    if (!decoded && missing && opened) {
      opened = false;
      file = ResolveWith(path, kPictureExtensions);
      continue;
    }
    if (!decoded) {
      log::Error("Picture '{}' ({}) refused: {}", path, key, why);
      return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->path = ResourceName(path);
    picture->width = decoded->width;
    picture->height = decoded->height;
    picture->DecodeOnUse(*file, std::move(decoded->rgba));
    std::lock_guard lock(S().mutex);
    const AssetRef<Picture>& kept = S().pictures.emplace(key, std::move(picture)).first->second;
    return S().picturesByPath.emplace(std::string(path), kept).first->second;
  }
}

AssetRef<SoundClip> LoadSound(std::string_view path) {
  const std::optional<fs::path> file = ResolveWith(path, kSoundExtensions);
  if (!file) {
    log::Error("No sound '{}' under the content folder '{}' (tried .wav, .ogg)", path, Root().string());
    return nullptr;
  }
  return LoadSoundFile(*file, ResourceName(path));
}

std::vector<AssetRef<SoundClip>> LoadAllSounds(std::string_view folder) {
  std::vector<AssetRef<SoundClip>> out;
  std::error_code ec;
  const fs::path dir = S().root / fs::path(std::string(folder));
  if (!SafePath(folder) || !fs::is_directory(dir, ec)) {
    log::Error("No sound folder '{}' under the content folder '{}'", folder, Root().string());
    return out;
  }
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string ext = e.path().extension().string();
    if (std::find(kSoundExtensions.begin(), kSoundExtensions.end(), ext) != kSoundExtensions.end())
      files.push_back(e.path());
  }
  // Plain byte order of the file names: "Crash10" sorts before "Crash2", as a file browser's
  // simple listing would have it.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  std::string base(folder);
  while (!base.empty() && base.back() == '/') base.pop_back();
  for (const fs::path& f : files)
    if (AssetRef<SoundClip> clip = LoadSoundFile(f, base + "/" + f.stem().string())) out.push_back(std::move(clip));
  return out;
}

Object* LoadTemplate(std::string_view path) {
  std::vector<ContentError> errors;
  return LoadTemplate(path, errors);
}

Object* LoadTemplate(std::string_view path, std::vector<ContentError>& errors) {
  return TemplateCache::Load(path, errors);
}

void Clear() {
  {
    std::lock_guard lock(S().mutex);
    S().texts.clear();
    S().pictures.clear();
    S().picturesByPath.clear();
    S().sounds.clear();
  }
  TemplateCache::Clear();
}

void SetPictureDecoding(PictureDecoding when) {
  std::lock_guard lock(S().mutex);
  S().pictureDecoding = when;
}

PictureDecoding GetPictureDecoding() {
  std::lock_guard lock(S().mutex);
  return S().pictureDecoding;
}

void RegisterAssetKind(std::string kind, AssetLoader loader) {
  std::lock_guard lock(S().mutex);
  S().kinds[std::move(kind)] = std::move(loader);
}

std::shared_ptr<const Asset> LoadAsset(std::string_view kind, std::string_view path) {
  AssetLoader loader;
  {
    std::lock_guard lock(S().mutex);
    if (auto it = S().kinds.find(kind); it != S().kinds.end()) loader = it->second;
  }
  if (loader) return loader(path);
  if (kind == TextAsset::kKind) return LoadText(path);
  if (kind == Picture::kKind) return LoadPicture(path);
  if (kind == SoundClip::kKind) return LoadSound(path);
  log::Error("No loader for assets of kind '{}' (asked for '{}')", kind, path);
  return nullptr;
}

}  // namespace Resources

struct Picture::FileSource {
  std::mutex mutex;
  std::filesystem::path file;
  std::vector<std::uint8_t> pixels;
  bool failed = false;  // reported once; later asks get no pixels quietly
};

void Picture::DecodeOnUse(std::filesystem::path file, std::vector<std::uint8_t> decoded) {
  source_ = std::make_shared<FileSource>();
  source_->file = std::move(file);
  source_->pixels = std::move(decoded);
}

const std::vector<std::uint8_t>& Picture::Pixels() const {
  if (!source_) return rgba;
  FileSource& s = *source_;
  std::lock_guard lock(s.mutex);
  if (s.pixels.empty() && !s.failed) {
    std::string why;
    std::optional<Picture> decoded;
    if (std::optional<std::string> bytes = Resources::ReadFile(s.file, why))
      decoded = Resources::ReadPicture(*bytes, Resources::kMaxPictureSide, why);
    if (decoded && (decoded->width != width || decoded->height != height)) {
      why = fmt::format("it is now {}x{} px, loaded as {}x{}", decoded->width, decoded->height, width, height);
      decoded.reset();
    }
    if (decoded) {
      s.pixels = std::move(decoded->rgba);
    } else {
      s.failed = true;
      log::Error("Picture '{}' ({}): {}; it is drawn without its pixels", path, s.file.string(), why);
    }
  }
  return s.pixels;
}

void Picture::ReleasePixels() const {
  if (!source_) return;
  std::lock_guard lock(source_->mutex);
  std::vector<std::uint8_t>().swap(source_->pixels);
}

}  // namespace host
