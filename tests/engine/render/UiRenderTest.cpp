// The UI canvases drawn over the 3D scene, read back from off-screen pictures: images land in
// their rectangles (screen y from the bottom), canvas groups blend, masks cut, pictures show
// upright, labels draw in their rectangles with Spanish letters baked into the font; and mouse
// events pushed through SDL reach the UI's buttons through the window's frame loop, ahead of the
// on-screen sticks beneath them.
#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/content/Resources.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/VirtualSticks.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/scene/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Color;
using host::Vec2;
using rendertest::Near;
using rendertest::Png;
using rendertest::Rgb;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
const Color kSky{0.1f, 0.2f, 0.6f, 1.0f};
const Rgb kSkyRgb{26, 51, 153};



// 2 x 2 picture, rows top first: white, yellow / magenta, cyan.
std::shared_ptr<host::Picture> Quadrants() {
  auto picture = std::make_shared<host::Picture>();
  picture->path = "Sprites/Quadrants";
  picture->width = picture->height = 2;
  picture->rgba = {255, 255, 255, 255, /**/ 255, 255, 0, 255,
                   255, 0, 255, 255, /**/ 0, 255, 255, 255};
  return picture;
}

class UiRenderTest : public uitest::UiTest {
 protected:
  static void SetUpTestSuite() { available_ = rendertest::OffscreenGlAvailable(why_); }

  void SetUp() override {
    if (!available_) GTEST_SKIP() << why_;
    Make("Camera")->AddComponent<host::Camera>()->clearColor = kSky;
  }

  Png Shoot(const char* name) {
    const std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(host::RenderScreenshot(rt(), path, kWidth, kHeight));
    return rendertest::LoadPng(path);
  }

  // Pixels inside [x0, x1) x [y0, y1) (y from the bottom) whose green channel is over 200.
  static int Bright(const Png& png, int x0, int y0, int x1, int y1, double* meanX = nullptr) {
    int count = 0;
    double sumX = 0.0;
    for (int y = std::max(y0, 0); y < std::min(y1, png.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, png.width); ++x)
        if (png.At(x, y)[1] > 200) {
          ++count;
          sumX += x;
        }
    if (meanX) *meanX = count ? sumX / count : 0.0;
    return count;
  }

  static bool available_;
  static std::string why_;
  rendertest::PictureDir dir_{"jib-uirender-"};
};
bool UiRenderTest::available_ = false;
std::string UiRenderTest::why_;

TEST_F(UiRenderTest, ImagesGroupsMasksAndPicturesDrawWhereTheirRectanglesAre) {
  // One canvas unit a pixel; rectangles are placed from the picture's centre (160, 90).
  host::Canvas* canvas = MakeCanvas();
  MakeWidget<host::Image>("Red", canvas, Vec2(60, 40), Vec2(-100, 50))->color = Color(1, 0, 0);  // x 30..90, y 120..160

  host::RectTransform* faded = MakeRect("Faded", canvas, Vec2(60, 40), Vec2(0, 50));  // x 130..190, y 120..160
  faded->gameObject().AddComponent<host::CanvasGroup>()->alpha = 0.5f;
  host::RectTransform* fill = MakeRect("Fill", faded, Vec2(0));
  fill->SetAnchorMin(Vec2(0));
  fill->SetAnchorMax(Vec2(1));
  fill->gameObject().AddComponent<host::Image>()->color = Color(1, 1, 1);

  // Quadrants at x 240..280, y 120..160; the same picture again, smaller, at x 290..310, y 20..40.
  const std::shared_ptr<host::Picture> picture = Quadrants();
  MakeWidget<host::RawImage>("Picture", canvas, Vec2(40, 40), Vec2(100, 50))->texture = picture;
  MakeWidget<host::Image>("Again", canvas, Vec2(20, 20), Vec2(140, -60))->sprite = host::Sprite(picture);

  // A mask at x 120..160, y 20..60 holding a green bar (x 80..200, y 30..50) three times its width.
  host::RectTransform* mask = MakeRect("Mask", canvas, Vec2(40, 40), Vec2(-20, -50));
  mask->gameObject().AddComponent<host::RectMask2D>();
  MakeWidget<host::Image>("Bar", mask, Vec2(120, 20))->color = Color(0, 1, 0);

  const Png png = Shoot("ui.png");
  ASSERT_EQ(png.width, kWidth);
  ASSERT_EQ(png.height, kHeight);

  struct Probe {
    int x, y;
    Rgb colour;
    int tolerance;
    const char* what;
  };
  const Probe probes[] = {
      // x    y    expected colour    tol   what
      {60, 140, {255, 0, 0}, 4, "red image, y counted from the bottom"},
      {60, 40, kSkyRgb, 12, "nothing at the red image's mirror image"},
      {60, 115, kSkyRgb, 12, "just below the red image"},
      {95, 140, kSkyRgb, 12, "just right of the red image"},
      {160, 140, {140, 153, 204}, 12, "white at group alpha 0.5 over the sky"},
      {250, 150, {255, 255, 255}, 30, "picture's top-left texel at the top left"},
      {270, 150, {255, 255, 0}, 30, "top right"},
      {250, 130, {255, 0, 255}, 30, "bottom left"},
      {270, 130, {0, 255, 255}, 30, "bottom right"},
      {292, 38, {255, 255, 255}, 40, "the shared picture drawn by a sprite too"},
      {308, 22, {0, 255, 255}, 40, "its bottom right"},
      {140, 40, {0, 255, 0}, 4, "the bar inside its mask"},
      {100, 40, kSkyRgb, 12, "the bar cut off left of the mask"},
      {180, 40, kSkyRgb, 12, "the bar cut off right of the mask"},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(Near(png.At(p.x, p.y), p.colour, p.tolerance)) << p.what << " at " << p.x << ", " << p.y;
  }
}

// Content pictures decode when first drawn: a good one shows its texels; one whose compressed
// data is broken (it loads: its header and chunks are whole) is reported once, by name, at that
// draw and shows as its graphic's plain colour.
TEST_F(UiRenderTest, ContentPicturesDecodeAtTheirFirstDrawAndABrokenOneIsReportedThere) {
  const std::shared_ptr<host::Picture> quadrants = Quadrants();
  const std::filesystem::path root = dir_ / "content";
  std::filesystem::create_directories(root / "Sprites");
  ASSERT_NE(stbi_write_png((root / "Sprites/Good.png").string().c_str(), 2, 2, 4, quadrants->rgba.data(), 8), 0);
  std::string png;
  {
    std::ifstream in(root / "Sprites/Good.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t data = png.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  png[data + 4] = '\xFF';  // the zlib header: no compression method we know
  std::ofstream(root / "Sprites/Bad.png", std::ios::binary) << png;
  host::Resources::SetRoot(root);
  const host::AssetRef<host::Picture> good = host::Resources::LoadPicture("Sprites/Good");
  const host::AssetRef<host::Picture> bad = host::Resources::LoadPicture("Sprites/Bad");
  ASSERT_TRUE(good);
  ASSERT_TRUE(bad);

  host::Canvas* canvas = MakeCanvas();
  MakeWidget<host::RawImage>("Good", canvas, Vec2(40, 40), Vec2(-60, 0))->texture = good;  // x 80..120, y 70..110
  auto* shown = MakeWidget<host::RawImage>("Bad", canvas, Vec2(40, 40), Vec2(60, 0));      // x 200..240
  shown->texture = bad;
  shown->color = Color(1, 0, 0);
  host::LogCapture log;
  const Png frame = Shoot("content.png");
  host::Resources::SetRoot("content");
  EXPECT_TRUE(Near(frame.At(90, 100), {255, 255, 255}, 30)) << "the good picture's top-left texel";
  EXPECT_TRUE(Near(frame.At(110, 80), {0, 255, 255}, 30)) << "its bottom right";
  EXPECT_TRUE(Near(frame.At(220, 90), {255, 0, 0}, 4)) << "the broken one as its plain colour";
  EXPECT_EQ(log.Count(host::LogLevel::Error), 1);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Sprites/Bad"));
}

TEST_F(UiRenderTest, LabelsDrawInsideTheirRectanglesByTheirAlignment) {
  host::Canvas* canvas = MakeCanvas();
  struct LabelCase {
    host::TextAnchor alignment;
    float centreY;  // of its 300 x 40 rectangle, x 10..310
    float minMeanX, maxMeanX;  // where the lit pixels' mean x must fall
  };
  const LabelCase cases[] = {
      // alignment                    centre y   mean x range
      {host::TextAnchor::UpperLeft, 140, 10, 110},
      {host::TextAnchor::MiddleCenter, 90, 145, 175},
      {host::TextAnchor::LowerRight, 40, 210, 310},
  };
  for (const LabelCase& c : cases) {
    auto* label = MakeWidget<host::Text>("Label", canvas, Vec2(300, 40), Vec2(0, c.centreY - 90.0f));
    label->text = "¡Señal añadida!";
    label->fontSize = 20;
    label->alignment = c.alignment;
    label->color = Color(1, 1, 1);
  }
  const Png png = Shoot("labels.png");
  ASSERT_EQ(png.width, kWidth);
  int inside = 0;
  for (const LabelCase& c : cases) {
    const int y0 = static_cast<int>(c.centreY) - 20;
    double meanX = 0.0;
    const int lit = Bright(png, 10, y0, 310, y0 + 40, &meanX);
    inside += lit;
    EXPECT_GT(lit, 60) << "label centred at y " << c.centreY << " draws";
    EXPECT_GE(meanX, c.minMeanX) << "label centred at y " << c.centreY;
    EXPECT_LE(meanX, c.maxMeanX) << "label centred at y " << c.centreY;
  }
  EXPECT_EQ(Bright(png, 0, 0, kWidth, kHeight), inside) << "nothing drawn outside the labels' rectangles";
}

// A label's drop shadow darkens the scene under and beside its glyphs; a label without one leaves
// the scene as it was around them.
TEST_F(UiRenderTest, ALabelsShadowDarkensWhatIsBehindIt) {
  host::Canvas* canvas = MakeCanvas();
  for (const float x : {-80.0f, 80.0f}) {
    auto* label = MakeWidget<host::Text>(x < 0.0f ? "Plain" : "Shadowed", canvas, Vec2(150, 40), Vec2(x, 0));
    label->text = "Job pays";
    label->fontSize = 24;
    label->color = Color(1, 1, 1);
    if (x > 0.0f) label->shadowColor = Color(0, 0, 0, 1);
  }
  const Png png = Shoot("shadow.png");
  ASSERT_EQ(png.width, kWidth);
  // Darker than the sky (26, 51, 153) in every channel: shadow, nothing else.
  auto dark = [&](int x0, int x1) {
    int count = 0;
    for (int y = 60; y < 120; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto p = png.At(x, y);
        if (p[0] < 15 && p[1] < 30 && p[2] < 90) ++count;
      }
    return count;
  };
  EXPECT_EQ(dark(0, kWidth / 2), 0) << "no shadow under the plain label";
  EXPECT_GT(dark(kWidth / 2, kWidth), 40) << "the shadowed label's glyphs cast one";
  EXPECT_GT(Bright(png, kWidth / 2, 60, kWidth, 120), 60) << "and its glyphs still draw over it";
}

// A UiRenderer on a hidden window of its own, for what the pictures cannot show.
class UiRendererTest : public UiRenderTest {
 protected:
  void SetUp() override {
    UiRenderTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    host::GlWindowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.hidden = true;
    ASSERT_TRUE(window.Open(settings));
    host::Screen::SetSize(kWidth, kHeight);  // canvases laid out for the framebuffer drawn into
    ui = std::make_unique<host::UiRenderer>();
    ASSERT_TRUE(ui->Init());
  }
  void TearDown() override {
    ui.reset();  // its textures go while the context is current
    window.Close();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  host::GlWindow window;
  std::unique_ptr<host::UiRenderer> ui;
};

TEST_F(UiRendererTest, TheFontHasTheSpanishLettersAndPicturesUploadOnceWhileTheyLive) {
  EXPECT_TRUE(ui->HasGlyphs("¿Qué año? ¡Sí, pingüino! ÁÉÍÓÚÑÜ áéíóúñü «»"));
  EXPECT_FALSE(ui->HasGlyphs("漢")) << "only the baked ranges count";
  EXPECT_GT(ui->MeasureWidth("ñ", 20.0f), 0.0f);
  EXPECT_NEAR(ui->MeasureWidth("ñandú", 20.0f), ui->MeasureWidth("nandu", 20.0f), 0.5f) << "accents add no advance";
  EXPECT_NEAR(ui->MeasureWidth("Año", 40.0f), 2.0f * ui->MeasureWidth("Año", 20.0f), 1.0f) << "widths scale with size";

  host::Canvas* canvas = MakeCanvas();
  std::shared_ptr<host::Picture> shared = Quadrants();
  std::shared_ptr<host::Picture> other = Quadrants();
  auto* raw = MakeWidget<host::RawImage>("Raw", canvas, Vec2(40));
  raw->texture = shared;
  auto* image = MakeWidget<host::Image>("Image", canvas, Vec2(40), Vec2(50, 0));
  image->sprite = host::Sprite(shared);
  auto* third = MakeWidget<host::RawImage>("Other", canvas, Vec2(40), Vec2(-50, 0));
  third->texture = other;
  ui->Draw(kWidth, kHeight);
  EXPECT_EQ(ui->textureCount(), 2) << "one texture per picture, however many graphics show it";
  ui->Draw(kWidth, kHeight);
  EXPECT_EQ(ui->textureCount(), 2) << "kept across frames";

  // Once the last reference to a picture goes, its texture goes after the next frame.
  raw->texture = nullptr;
  image->sprite = host::Sprite();
  shared.reset();
  ui->Draw(kWidth, kHeight);
  EXPECT_EQ(ui->textureCount(), 1);

  // A picture that is not whole RGBA is drawn as plain colour, logged once.
  auto broken = std::make_shared<host::Picture>();
  broken->path = "Sprites/Broken";
  broken->width = broken->height = 4;
  broken->rgba.resize(8);
  third->texture = broken;
  host::LogCapture log;
  ui->Draw(kWidth, kHeight);
  ui->Draw(kWidth, kHeight);
  EXPECT_EQ(log.Count(host::LogLevel::Warning), 1);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "Sprites/Broken"));
}

TEST_F(UiRendererTest, WhatCannotBeSeenIsNotDrawn) {
  host::Canvas* canvas = MakeCanvas();
  // Each case one graphic alone on the canvas (centre (160, 90) is canvas point 0, 0).
  struct Case {
    const char* what;
    Vec2 size, position;
    float alpha;          // the graphic's colour
    float groupAlpha[2];  // two nested canvas groups above it (1: none)
    bool masked;          // under a RectMask2D at x 0..40, y 0..40 of the screen
    bool label;
    bool drawn;
  };
  const Case cases[] = {
      // what                          size          position       alpha  groups       masked label  drawn
      {"plain and on screen",          {40, 40},     {0, 0},        1.0f,  {1, 1},      false, false, true},
      {"faint but there",              {40, 40},     {0, 0},        0.01f, {1, 1},      false, false, true},
      {"clear colour",                 {40, 40},     {0, 0},        0.0f,  {1, 1},      false, false, false},
      {"in a group at zero",           {40, 40},     {0, 0},        1.0f,  {0, 1},      false, false, false},
      {"half of half",                 {40, 40},     {0, 0},        1.0f,  {0.5f, 0.5f}, false, false, true},
      {"half of zero",                 {40, 40},     {0, 0},        1.0f,  {0.5f, 0},   false, false, false},
      {"right of the screen",          {40, 40},     {400, 0},      1.0f,  {1, 1},      false, false, false},
      {"below the screen",             {40, 40},     {0, -200},     1.0f,  {1, 1},      false, false, false},
      {"straddling the left edge",     {40, 40},     {-170, 0},     1.0f,  {1, 1},      false, false, true},
      {"inside its mask",              {20, 20},     {-140, -70},   1.0f,  {1, 1},      true,  false, true},
      {"cut away by its mask",         {20, 20},     {0, 0},        1.0f,  {1, 1},      true,  false, false},
      {"label on screen",              {200, 40},    {0, 0},        1.0f,  {1, 1},      false, true,  true},
      {"label faded out",              {200, 40},    {0, 0},        1.0f,  {0, 1},      false, true,  false},
      {"label above the screen",       {200, 40},    {0, 300},      1.0f,  {1, 1},      false, true,  false},
  };
  for (const Case& c : cases) {
    host::RectTransform* outer = MakeRect("Outer", canvas, Vec2(kWidth, kHeight));
    host::RectTransform* inner = MakeRect("Inner", outer, Vec2(kWidth, kHeight));
    outer->gameObject().AddComponent<host::CanvasGroup>()->alpha = c.groupAlpha[0];
    inner->gameObject().AddComponent<host::CanvasGroup>()->alpha = c.groupAlpha[1];
    host::Component* parent = inner;
    Vec2 position = c.position;
    if (c.masked) {
      host::RectTransform* mask = MakeRect("Mask", inner, Vec2(40, 40), Vec2(-140, -70));
      mask->gameObject().AddComponent<host::RectMask2D>();
      parent = mask;
      position -= Vec2(-140, -70);
    }
    host::Graphic* g = nullptr;
    if (c.label) {
      auto* text = MakeWidget<host::Text>("Label", parent, c.size, position);
      text->text = "Grúa";
      text->fontSize = 20;
      g = text;
    } else {
      g = MakeWidget<host::Image>("Image", parent, c.size, position);
    }
    g->color = Color(1, 1, 1, c.alpha);
    canvas->UpdateLayout();
    ui->Draw(kWidth, kHeight);
    EXPECT_EQ(ui->lastStats().drawn, c.drawn ? 1 : 0) << c.what;
    EXPECT_EQ(ui->lastStats().skipped, c.drawn ? 0 : 1) << c.what;
    if (!c.label) {
      EXPECT_EQ(ui->lastStats().vertices, c.drawn ? 6 : 0) << c.what;
    }
    rt().DestroyImmediate(&outer->gameObject());
  }
}

TEST_F(UiRenderTest, OpaqueImagesBetweenSeeThroughOnesKeepTheBlendingOfEach) {
  // Drawn back to front: an opaque red panel, a half-white one over its right half, an opaque
  // picture (all texels full), a label, and a picture with see-through texels over the sky.
  host::Canvas* canvas = MakeCanvas();
  MakeWidget<host::Image>("Red", canvas, Vec2(100, 60), Vec2(-100, 40))->color = Color(1, 0, 0);  // x 10..110, y 100..160
  MakeWidget<host::Image>("Veil", canvas, Vec2(50, 60), Vec2(-75, 40))->color = Color(1, 1, 1, 0.5f);  // x 60..110
  MakeWidget<host::RawImage>("Opaque", canvas, Vec2(40, 40), Vec2(40, 40))->texture = Quadrants();  // x 180..220
  auto* label = MakeWidget<host::Text>("Label", canvas, Vec2(100, 30), Vec2(-100, -50));
  label->text = "Hola";
  label->fontSize = 24;
  label->color = Color(0, 1, 0, 0.5f);
  auto holes = std::make_shared<host::Picture>();
  holes->path = "Sprites/Holes";
  holes->width = holes->height = 2;
  holes->rgba = {255, 255, 0, 255, /**/ 255, 255, 0, 0,   // yellow, clear
                 255, 255, 0, 0, /**/ 255, 255, 0, 255};  // clear, yellow
  MakeWidget<host::RawImage>("Holes", canvas, Vec2(40, 40), Vec2(100, -50))->texture = holes;  // x 240..280, y 20..60
  const Png png = Shoot("blending.png");
  ASSERT_EQ(png.width, kWidth);
  EXPECT_TRUE(Near(png.At(30, 130), {255, 0, 0}, 4)) << "opaque red";
  EXPECT_TRUE(Near(png.At(90, 130), {255, 128, 128}, 8)) << "half white over red";
  EXPECT_TRUE(Near(png.At(190, 140), {255, 255, 255}, 30)) << "opaque picture";
  EXPECT_TRUE(Near(png.At(250, 50), {255, 255, 0}, 30)) << "the picture's solid texel";
  EXPECT_TRUE(Near(png.At(270, 50), kSkyRgb, 30)) << "sky through its clear texel";
  int lit = 0, solid = 0;
  for (int y = 25; y < 55; ++y)
    for (int x = 10; x < 110; ++x) {
      lit += png.At(x, y)[1] > 120 ? 1 : 0;
      solid += png.At(x, y)[1] > 180 ? 1 : 0;
    }
  EXPECT_GT(lit, 20) << "the label draws";
  EXPECT_EQ(solid, 0) << "the label is blended at half, not drawn solid";
}

// Records the pointer axes each Update and the scrolls its object hears.
class PointerProbe : public host::Component, public host::IScrollHandler {
  HOST_COMPONENT(PointerProbe)

 public:
  void Update() override {
    yaw.push_back(host::Input::GetAxis("Yaw"));
    pulley.push_back(host::Input::GetAxis("Pulley"));
  }
  void OnScroll(host::PointerEventData& e) override { scrolls.push_back(e.scrollDelta); }
  std::vector<float> yaw, pulley;
  std::vector<Vec2> scrolls;
};
HOST_DEFINE_TYPE(PointerProbe, "UiRenderPointerProbe")

SDL_Event MouseButton(Uint32 type, const Vec2& window) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(window.x);
  e.button.y = static_cast<int>(window.y);
  return e;
}

TEST_F(UiRenderTest, MouseEventsReachAButtonOverAStickAndTheStickBesideIt) {
  constexpr int kWindowWidth = 640, kWindowHeight = 360;
  host::VirtualSticks sticks;
  sticks.Layout(kWindowWidth, kWindowHeight);
  const float r = sticks.left().radius;
  // Window units, y down (the offscreen driver's drawable matches the window).
  const auto window = [&](const Vec2& yUp) { return Vec2(yUp.x, static_cast<float>(kWindowHeight) - yUp.y); };

  // A button covering the left stick, laid out for the window's screen.
  host::Screen::SetSize(kWindowWidth, kWindowHeight);
  host::Canvas* canvas = MakeCanvas();
  const Vec2 centre(kWindowWidth / 2.0f, kWindowHeight / 2.0f);
  auto* face = MakeWidget<host::Image>("Button", canvas, Vec2(2.0f * r), sticks.left().centre - centre);
  int clicks = 0;
  face->gameObject().AddComponent<host::Button>()->onClick.AddListener([&clicks] { ++clicks; });
  auto* probe = face->gameObject().AddComponent<PointerProbe>();

  const Vec2 onButton = sticks.left().centre + Vec2(r / 2.0f, 0.0f);  // would slew at 0.5 on the stick
  const Vec2 onRightStick = sticks.right().centre + Vec2(0.0f, r / 2.0f);
  std::vector<int> clicksSeen;
  host::WindowOptions options;
  options.stickAxes = {"Yaw", "Trolley", "Pulley"};
  options.width = kWindowWidth;
  options.height = kWindowHeight;
  options.maxFrames = 6;
  // Events pushed in one frame's hook are pumped at the start of the next.
  const int code = host::RunWindow(options, rt(), [&](host::WindowControl& c) {
    clicksSeen.push_back(clicks);
    SDL_Event e{};
    switch (c.frame) {
      case 0: e = MouseButton(SDL_MOUSEBUTTONDOWN, window(onButton)); break;
      case 1: e = MouseButton(SDL_MOUSEBUTTONUP, window(onButton)); break;
      case 2: e = MouseButton(SDL_MOUSEBUTTONDOWN, window(onRightStick)); break;
      case 3: e = MouseButton(SDL_MOUSEBUTTONUP, window(onRightStick)); break;
      case 4: {
        // The wheel scrolls where the mouse was last seen.
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = static_cast<int>(window(onButton).x);
        move.motion.y = static_cast<int>(window(onButton).y);
        ASSERT_EQ(SDL_PushEvent(&move), 1) << SDL_GetError();
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = 2;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        break;
      }
      default: return;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  });
  ASSERT_EQ(code, 0);
  // frame:                                          0  1  2  3  4  5
  EXPECT_EQ(clicksSeen, (std::vector<int>{0, 0, 1, 1, 1, 1})) << "pressed at frame 1, clicked at frame 2";
  EXPECT_EQ(probe->yaw, (std::vector<float>{0, 0, 0, 0, 0, 0})) << "the stick under the button never moved";
  ASSERT_EQ(probe->pulley.size(), 6u);
  EXPECT_EQ(probe->pulley[2], 0.0f);
  EXPECT_NEAR(probe->pulley[3], 0.5f, 0.05f) << "the right stick, with no UI over it, takes the press";
  EXPECT_EQ(probe->pulley[4], 0.0f) << "and springs back when let go";
  EXPECT_EQ(probe->scrolls, (std::vector<Vec2>{Vec2(0, 2)})) << "the wheel scrolls what is under the mouse";
}

}  // namespace
