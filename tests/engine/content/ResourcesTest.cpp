// Resources by path: text, pictures (written here with stb_image_write), sounds (written here with
// libsndfile), folders of sounds, bounded picture sizes, paths that leave the content folder, and
// templates cached per runtime.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/engine/content/ContentProbes.h"
#include "tests/support/RuntimeFixture.h"

namespace {

namespace fs = std::filesystem;
using host::Resources::LoadAllSounds;
using host::Resources::LoadPicture;
using host::Resources::LoadSound;
using host::Resources::LoadText;

// Points Resources at a fresh folder for each test. On teardown the destructor body clears
// Resources first, then content_ deletes the folder, and only then is the base fixture with its
// runtime destroyed.
class ResourcesTest : public jibtest::RuntimeTest {
 protected:
  // content_ is built before this body runs, so the folder already exists when it becomes the
  // root.
  ResourcesTest() : content_("resources") { host::Resources::SetRoot(content_.root()); }
  ~ResourcesTest() override { host::Resources::Clear(); }

  void WritePng(const std::string& relative, int w, int h, const std::vector<std::uint8_t>& rgba) {
    // The empty write is there to create the parent folders, which stb_image_write does not do;
    // the PNG then replaces the empty file.
    const fs::path file = content_.Write(relative, "");
    // The last argument is the row stride in bytes, four per pixel with no padding. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_NE(stbi_write_png(file.string().c_str(), w, h, 4, rgba.data(), w * 4), 0);
  }

  // A mono or stereo float WAV; sample i of channel c is Sample(i, c).
  static float Sample(int i, int c) { return 0.5f * std::sin(0.05f * static_cast<float>(i)) * (c == 0 ? 1.0f : -1.0f); }
  void WriteWav(const std::string& relative, int rate, int channels, int frames) {
    const fs::path file = content_.Write(relative, "");
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    // Float samples reach the file without being rounded to 16 bits, so any rounding a test sees
    // comes from loading.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sf = sf_open(file.string().c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples;
    // Frames on the outside and channels on the inside give interleaved order: for stereo, frame 0
    // left, frame 0 right, frame 1 left and so on.
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) samples.push_back(Sample(i, c));
    // sf_writef_float counts frames, not single values: 11025 stereo frames are 22050 floats, yet
    // it returns 11025.
    EXPECT_EQ(sf_writef_float(sf, samples.data(), frames), frames);
    // Closing completes the WAV header and flushes the data, so it must happen before a test loads
    // the file.
    sf_close(sf);
  }

  contenttest::TempContent content_;
};

TEST_F(ResourcesTest, TextLoadsByPathWithoutItsExtensionAndIsCached) {
  content_.Write("rankStrings.csv", "Apprentice,10\nMaster,90\n");
  content_.Write("Notes/Both.json", R"({"a": 1})");
  content_.Write("Notes/Both.txt", "plain");
  const host::AssetRef<host::TextAsset> ranks = LoadText("rankStrings");
  ASSERT_TRUE(ranks);
  EXPECT_EQ(ranks->text, "Apprentice,10\nMaster,90\n");
  EXPECT_EQ(ranks->path, "rankStrings");
  // Compares the references, not the text, so a second load that made an equal copy would fail
  // here.
  EXPECT_EQ(LoadText("rankStrings"), ranks);
  EXPECT_EQ(LoadText("rankStrings.csv"), ranks) << "an explicit extension names the same file";
  EXPECT_EQ(LoadText("Notes/Both")->text, R"({"a": 1})") << ".json is tried before .txt";
  EXPECT_EQ(LoadText("Notes/Both.txt")->text, "plain");

  host::LogCapture log;
  EXPECT_FALSE(LoadText("Notes/Missing"));
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Notes/Missing"));
}

TEST_F(ResourcesTest, PathsOutsideTheContentFolderResolveToNothing) {
  content_.Write("Inside/Note.txt", "in");
  // This file really exists beside the content folder, so the paths that lead to it are refused
  // for where they point and not because nothing is there.
  const fs::path outside = content_.root().parent_path() / "jib-outside-note.txt";
  { std::ofstream(outside) << "out"; }
  EXPECT_TRUE(host::Resources::Resolve("Inside/Note"));
  EXPECT_TRUE(host::Resources::Resolve("Inside")) << "a folder resolves to itself";
  // The second path starts in a real folder and then climbs one level too far. The backslash path
  // would name an existing note if backslashes counted as separators. The last one needs its
  // explicit length of 4, or the string would end at the NUL and be just "..".
  const std::string bad[] = {"../jib-outside-note", "Inside/../../jib-outside-note", outside.string(), "", "Inside\\Note",
                             std::string("..\0x", 4)};
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(host::Resources::Resolve(path));
    EXPECT_FALSE(LoadText(path));
  }
  fs::remove(outside);
}

TEST_F(ResourcesTest, PicturesDecodeToRgbaRowsTopToBottom) {
  // 3 x 2: red, green, blue / white, black, half-transparent grey.
  const std::vector<std::uint8_t> rgba = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                          255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 64};
  WritePng("Sprites/Swatch.png", 3, 2, rgba);
  const host::AssetRef<host::Picture> pic = LoadPicture("Sprites/Swatch");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width, 3);
  EXPECT_EQ(pic->height, 2);
  // No two of the six pixels are alike, so flipped rows, swapped channels or colour multiplied by
  // alpha would each change these 24 bytes.
  EXPECT_EQ(pic->Pixels(), rgba);
  EXPECT_EQ(pic->path, "Sprites/Swatch");
  pic->ReleasePixels();
  EXPECT_EQ(pic->Pixels(), rgba) << "let go after an upload, the pixels decode again from the file";

  content_.Write("Sprites/Fake.png", "this is not a picture");
  host::LogCapture log;
  EXPECT_FALSE(LoadPicture("Sprites/Fake"));
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Sprites/Fake"));
}

TEST_F(ResourcesTest, PicturesLargerThanTheBoundAreRefused) {
  struct SizeCase {
    int w, h;
    bool accepted;
  };
  // The bound is inclusive and holds for each side by itself. Keeping the other side at 1 makes
  // the largest images cheap: one row or column at four bytes a pixel.
  constexpr SizeCase cases[] = {
      // width  height  accepted
      {host::Resources::kMaxPictureSide, 1, true},
      {host::Resources::kMaxPictureSide + 1, 1, false},
      {1, host::Resources::kMaxPictureSide + 1, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const std::string name = "Sprites/Strip" + std::to_string(c.w) + "x" + std::to_string(c.h);
    WritePng(name + ".png", c.w, c.h, std::vector<std::uint8_t>(static_cast<std::size_t>(c.w) * c.h * 4, 200));
    host::LogCapture log;
    const host::AssetRef<host::Picture> pic = LoadPicture(name);
    EXPECT_EQ(static_cast<bool>(pic), c.accepted);
    if (pic) {
      EXPECT_EQ(pic->width, c.w);
      EXPECT_EQ(pic->Pixels().size(), static_cast<std::size_t>(c.w) * c.h * 4);
    } else {
      EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, name));
      EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "at most 8192 px"));
    }
  }
}

// A content picture is checked from its file when loaded and decoded on first use: a fake, an
// oversized or a truncated file is refused at load; one whose compressed data is broken loads,
// sized, and is reported (once) when its pixels are first asked for. Decoding at load, as the
// content check does, refuses that one too.
TEST_F(ResourcesTest, PicturesAreCheckedAtLoadAndDecodedOnFirstUse) {
  WritePng("Sprites/Swatch.png", 3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 90));
  WritePng("Sprites/Wide.png", host::Resources::kMaxPictureSide + 1, 1,
           std::vector<std::uint8_t>(static_cast<std::size_t>(host::Resources::kMaxPictureSide + 1) * 4, 90));
  content_.Write("Sprites/Fake.png", "this is not a picture");
  std::string png;
  {
    std::ifstream in(content_.root() / "Sprites/Swatch.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A PNG ends with a 12-byte IEND chunk, so dropping 6 bytes leaves the pixel data whole and
  // damages only the end. Refusing this file at load takes a check that reaches the end of the
  // file.
  content_.Write("Sprites/Cut.png", png.substr(0, png.size() - 6));
  std::string broken = png;
  // Chunk data follows directly after the four letters of its type, so data + 4 is the first
  // compressed byte. The size sits in the earlier IHDR chunk and stays readable, which is why this
  // picture still loads with a width and height. The chunk's CRC is not updated to match.
  const std::size_t data = broken.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  broken[data + 4] = '\xFF';  // the zlib header: no compression method we know
  content_.Write("Sprites/Broken.png", broken);

  struct PictureCase {
    const char* name;
    bool loadsLazily;   // LoadPicture gives a picture when decoding on first use
    bool hasPixels;     // ... and Pixels() then holds the picture
    bool loadsAtLoad;   // LoadPicture gives a picture when decoding at load
    const char* why;    // in the error, when one is logged
  };
  // Broken is the one row where the two decoding modes differ: it loads when decoding waits for
  // first use and is refused when decoding happens at load.
  const PictureCase cases[] = {
      {"Sprites/Swatch", true, true, true, ""},
      {"Sprites/Wide", false, false, false, "at most 8192 px"},
      {"Sprites/Fake", false, false, false, "not a picture"},
      {"Sprites/Cut", false, false, false, "cut short"},
      {"Sprites/Broken", true, false, false, "could not be decoded"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the cache so that each case is read from its file. The root set by the fixture has
    // to survive this, as the loads below still use it.
    host::Resources::Clear();
    host::LogCapture log;
    const host::AssetRef<host::Picture> pic = LoadPicture(c.name);
    ASSERT_EQ(static_cast<bool>(pic), c.loadsLazily);
    if (pic) {
      EXPECT_EQ(pic->width, 3);
      EXPECT_EQ(pic->height, 2);
      EXPECT_EQ(log.Count(host::LogLevel::Error), 0) << "nothing is decoded before it is asked for";
      // For Broken this first call to Pixels() is what logs the error. The next line asks again,
      // and the count after the block shows that no second error was added.
      EXPECT_EQ(pic->Pixels().size(), c.hasPixels ? 3u * 2u * 4u : 0u);
      EXPECT_TRUE(pic->Pixels().empty() || pic->Pixels() == std::vector<std::uint8_t>(3 * 2 * 4, 90));
    }
    EXPECT_EQ(log.Count(host::LogLevel::Error), c.hasPixels ? 0 : 1) << "one error, however often it is asked";
    if (!c.hasPixels) {
      EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, c.name));
      EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, c.why));
    }

    // Without this second Clear, the picture cached by the lazy load could be returned and the
    // decoding mode would not be tested.
    host::Resources::Clear();
    host::Resources::SetPictureDecoding(host::Resources::PictureDecoding::AtLoad);
    const host::AssetRef<host::Picture> decoded = LoadPicture(c.name);
    // The mode is put back before the ASSERT, because a failing ASSERT leaves the test at once and
    // later tests in the process would then decode at load.
    host::Resources::SetPictureDecoding(host::Resources::PictureDecoding::OnFirstUse);
    ASSERT_EQ(static_cast<bool>(decoded), c.loadsAtLoad);
    if (decoded) {
      EXPECT_EQ(decoded->Pixels(), std::vector<std::uint8_t>(3 * 2 * 4, 90));
    }
  }
}

// A picture in memory, as a download hands it over: a PNG and a JPEG decode; a side over the
// caller's bound, a truncated file and bytes that are no picture are refused with a reason.
TEST_F(ResourcesTest, PicturesDecodeFromMemoryWithinTheCallersBound) {
  auto encode = [](int w, int h, bool jpeg) {
    std::string out;
    const std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 120);
    // The stb writers may call the sink many times for one image, so it appends. It captures
    // nothing, since it must convert to a plain C function pointer, and reaches the string through
    // ctx.
    auto sink = [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); };
    if (jpeg) stbi_write_jpg_to_func(sink, &out, w, h, 4, rgba.data(), 90);
    else stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4);
    return out;
  };
  struct DecodeCase {
    const char* what;
    std::string bytes;
    int maxSide;
    bool decoded;
    const char* why;
  };
  const std::string png = encode(8, 4, false);
  // Only the width of the 65 x 2 image breaks the bound of 64, and by a single pixel. The
  // truncated case reuses the good PNG, so the missing half is all that separates it from the
  // first row.
  const DecodeCase cases[] = {
      {"png", png, 64, true, ""},
      {"jpeg", encode(8, 4, true), 64, true, ""},
      {"over the bound", encode(65, 2, false), 64, false, "at most 64 px"},
      {"truncated", png.substr(0, png.size() / 2), 64, false, "decoded"},
      {"no picture", "<html>not found</html>", 64, false, "not a picture"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const std::optional<host::Picture> pic = host::Resources::DecodePicture(c.bytes, c.maxSide, why);
    ASSERT_EQ(pic.has_value(), c.decoded) << why;
    if (pic) {
      EXPECT_EQ(pic->width, 8);
      EXPECT_EQ(pic->height, 4);
      // 8 x 4 pixels at four bytes each is 128, for the JPEG as well, although that format stores
      // no alpha. Pixel values are not compared because JPEG is lossy.
      EXPECT_EQ(pic->rgba.size(), 8u * 4u * 4u);
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST_F(ResourcesTest, SoundsDecodeToInterleaved16BitSamples) {
  WriteWav("Audio/Tone.wav", 22050, 2, 11025);
  const host::AssetRef<host::SoundClip> tone = LoadSound("Audio/Tone");
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->name, "Tone");
  EXPECT_EQ(tone->path, "Audio/Tone");
  EXPECT_EQ(tone->sampleRate, 22050);
  EXPECT_EQ(tone->channels, 2);
  // 11025 frames at 22050 per second last half a second; dividing the count of all samples by the
  // rate would give 1.0 for stereo.
  EXPECT_FLOAT_EQ(tone->length(), 0.5f);
  ASSERT_EQ(tone->samples.size(), 2u * 11025u);
  // Covers the first two frames, one from the middle and the last one, 11025 - 1.
  for (int i : {0, 1, 777, 11024}) {
    // Within one step of 16 bits.
    EXPECT_NEAR(tone->sample(static_cast<std::size_t>(i) * 2), Sample(i, 0), 1.0f / 32767.0f);
    // Frame i sits at i * 2 and i * 2 + 1, so frame 777 is at 1554 and 1555. The second channel is
    // the first one negated, so swapped channels show wherever the sine is not zero.
    EXPECT_NEAR(tone->sample(static_cast<std::size_t>(i) * 2 + 1), Sample(i, 1), 1.0f / 32767.0f);
  }
  EXPECT_EQ(LoadSound("Audio/Tone"), tone);

  content_.Write("Audio/Noise.wav", "RIFF but not really");
  host::LogCapture log;
  EXPECT_FALSE(LoadSound("Audio/Noise"));
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Audio/Noise"));
  EXPECT_FALSE(LoadSound("Audio/Nothing"));
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Audio/Nothing"));
}

TEST_F(ResourcesTest, AFolderOfSoundsLoadsEverySoundInItOrderedByFileName) {
  // Written out of order, so the sorted result can't come from creation order. Names compare
  // character by character, which puts Crash10 before Crash2.
  for (const char* name : {"Crash2", "Crash10", "Crash1", "Bang"}) WriteWav(std::string("Audio/Crashes/") + name + ".wav", 8000, 1, 80);
  content_.Write("Audio/Crashes/readme.txt", "not a sound");
  // Neither the text file nor this sound one folder down may appear in the result: only sounds
  // directly in the folder count.
  WriteWav("Audio/Crashes/Deeper/Hidden.wav", 8000, 1, 80);
  const std::vector<host::AssetRef<host::SoundClip>> clips = LoadAllSounds("Audio/Crashes");
  std::vector<std::string> names;
  for (const auto& c : clips) names.push_back(c->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Bang", "Crash1", "Crash10", "Crash2"}));
  EXPECT_EQ(clips[1]->path, "Audio/Crashes/Crash1");
  EXPECT_EQ(LoadSound("Audio/Crashes/Crash1"), clips[1]) << "one clip whichever way it is reached";

  host::LogCapture log;
  EXPECT_TRUE(LoadAllSounds("Audio/Nowhere").empty());
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Audio/Nowhere"));
}

TEST_F(ResourcesTest, TemplatesAreCachedPerRuntimeAndANewRuntimeLoadsItsOwn) {
  contenttest::RegisterProbes();
  content_.Write("Prefabs/Post.json", R"({"name": "Post", "children": [{"name": "Cap"}]})");
  host::Object* first = host::Resources::LoadTemplate("Prefabs/Post");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(host::Resources::LoadTemplate("Prefabs/Post.json"), first);
  const host::Ref<host::Object> firstHandle(first);

  // The next test's runtime, possibly at the same address: it must not see the old objects.
  runtime_.reset();
  EXPECT_FALSE(firstHandle);
  // The old runtime is destroyed before this one is made, so the two never exist together and a
  // template kept from the first would be a dangling pointer.
  runtime_ = std::make_unique<host::Runtime>();
  host::Object* second = host::Resources::LoadTemplate("Prefabs/Post");
  ASSERT_NE(second, nullptr);
  // Templates live in the asset scene of the current runtime. Comparing second with first would
  // prove nothing, since a new object may land at the old address.
  EXPECT_EQ(second->scene(), &rt().assetScene());
  EXPECT_EQ(second->transform().childCount(), 1);
  EXPECT_EQ(host::Resources::LoadTemplate("Prefabs/Post"), second);
}

}  // namespace
