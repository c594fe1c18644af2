// The settings screen's screen rows in a real SDL window on an X display with a window manager
// (the ctest entry window.settings runs these under xvfb-run and openbox): the full-screen switch really makes the window
// cover the display and gives it back its size, and the setting holds after a restart; the
// on-screen sticks' mode really draws or hides the sticks in the shipped play scene (always,
// never, and auto: hidden until a press in a corner reveals them). Without a display they skip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FirstLaunchHelp.h"
#include "app/WindowFrontEnd.h"
#include "engine/content/Resources.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/VirtualSticks.h"
#include "engine/scene/Screen.h"
#include "game/CraneController.h"
#include "game/PlayerData.h"
#include "game/PlayerSettings.h"
#include "game/SettingsScreen.h"
#include "tests/support/GameFixture.h"
#include "tests/support/PrefsFixture.h"

// Last: its X11 macros (None, Bool, Success) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360;  // the window, smaller than the display

class WindowSettings : public ::testing::Test {
 protected:
  WindowSettings() { RegisterGameTypes(); }
  ~WindowSettings() override { jibtest::ResetProcessState(); }

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (the ctest entry window.settings runs this under Xvfb)";
  }

  // What the probe sees each frame: the run's real seconds and the game's window.
  using Probe = std::function<void(App& app, double seconds, SDL_Window* window)>;

  // One run of the game in a window as a player starts it, on the store `store`, with a timeline
  // of the player's clicks and keys; the probe looks after every frame and ends the run by
  // pushing SDL_QUIT.
  int Run(const std::string& store, Options opt, const std::string& timeline, const Probe& probe) {
    jibtest::ResetProcessState();
    const fs::path prefs = folder_.folder() / store / "prefs.sqlite3";
    fs::create_directories(prefs.parent_path());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefs));
    // A returning player: the first launch's help would lie over the play screen's corner.
    host::Prefs().SetInt(FirstLaunchHelp::kSeenKey, 1);
    host::Resources::SetRoot(jibtest::ContentDir());
    PlayerData::LoadStrings();
    App::Setup setup;
    std::string error;
    EXPECT_TRUE(InputTimeline::Parse(timeline, setup.timeline, error)) << error;
    setup.options = opt;
    setup.prefsPath = prefs;
    setup.window = true;
    int code = -1;
    {
      App app(std::move(setup));
      code = app.Start();
      if (code == 0) {
        const int hook = app.runtime().AddAfterFrame([&] {
          probe(app, app.runtime().time().realtimeSinceStartup, SDL_GL_GetCurrentWindow());
        });
        host::WindowOptions w;
        w.width = kWidth;
        w.height = kHeight;
        w.maxFrames = 20000;  // the probe ends it long before
        w.stickAxes = CraneController::DeviceAxes();
        WindowFrontEnd frontEnd(std::move(w));
        code = app.Run(frontEnd);
        app.runtime().RemoveAfterFrame(hook);
      }
    }
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
    return code;
  }

  static void Quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }

  // The list scrolled to its foot each time the screen opens, so its last rows can be clicked.
  static void ScrollSettingsToTheFoot(App& app, bool& wasOpen) {
    SettingsScreen* screen = app.runtime().FindObjectOfType<SettingsScreen>();
    const bool open = screen && screen->isOpen();
    if (open && !wasOpen && screen->scroll) screen->scroll->SetVerticalNormalizedPosition(0.0f);
    wasOpen = open;
  }

  jibtest::PrefsFixture folder_;
};

struct WindowState {
  bool fullScreen = false;
  int width = 0, height = 0;
};

WindowState StateOf(SDL_Window* w) {
  WindowState s;
  if (!w) return s;
  s.fullScreen = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_GetWindowSize(w, &s.width, &s.height);
  return s;
}

TEST_F(WindowSettings, TheFullScreenSwitchCoversTheDisplayAndGivesTheWindowBackAndHoldsAfterARestart) {
  Options menu;
  menu.scene = "MainMenu";
  // The player opens the settings from the main menu and flips the switch: on, off, on again.
  const std::string clicks =
      "2.0 click SettingsButton\n3.0 click fullScreenToggle\n4.5 click fullScreenToggle\n6.0 click fullScreenToggle\n";
  SDL_Rect display{};
  std::vector<std::pair<double, WindowState>> seen;
  bool open = false;
  const double at[] = {2.8, 4.3, 5.8, 7.3};
  ASSERT_EQ(Run("player", menu, clicks, [&](App& app, double t, SDL_Window* w) {
              ScrollSettingsToTheFoot(app, open);
              if (w && display.w == 0) SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &display);
              if (seen.size() < std::size(at) && t >= at[seen.size()]) seen.emplace_back(t, StateOf(w));
              if (seen.size() == std::size(at)) Quit();
            }),
            0);
  ASSERT_EQ(seen.size(), std::size(at));
  ASSERT_GT(display.w, kWidth) << "the display is larger than the window";
  const struct {
    bool fullScreen;
    int width, height;
  } expected[] = {{false, kWidth, kHeight}, {true, display.w, display.h}, {false, kWidth, kHeight}, {true, display.w, display.h}};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("at " + std::to_string(seen[i].first) + " s");
    EXPECT_EQ(seen[i].second.fullScreen, expected[i].fullScreen);
    EXPECT_EQ(seen[i].second.width, expected[i].width);
    EXPECT_EQ(seen[i].second.height, expected[i].height);
  }

  // Started again, the game comes up full screen, and the settings screen says so.
  std::optional<WindowState> restarted;
  bool switchOn = false;
  ASSERT_EQ(Run("player", menu, "", [&](App& app, double t, SDL_Window* w) {
              if (t < 1.5 || restarted) return;
              restarted = StateOf(w);
              if (const SettingsScreen* screen = app.runtime().FindObjectOfType<SettingsScreen>())
                if (const auto row = screen->View("fullScreen")) switchOn = row->toggle;
              Quit();
            }),
            0);
  ASSERT_TRUE(restarted);
  EXPECT_TRUE(restarted->fullScreen);
  EXPECT_EQ(restarted->width, display.w);
  EXPECT_EQ(restarted->height, display.h);
  EXPECT_TRUE(switchOn);
}

// The picture of the left stick's square as the X server shows the window (RGB, rows top down).
std::vector<std::uint8_t> LeftStickPixels(SDL_Window* w, int& side) {
  host::VirtualSticks sticks;
  sticks.Layout(kWidth, kHeight);
  const host::VirtualSticks::Stick& s = sticks.left();
  side = static_cast<int>(2.0f * s.radius);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  const int left = static_cast<int>(s.centre.x - s.radius);
  const int top = kHeight - static_cast<int>(s.centre.y + s.radius);
  XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, left, top, static_cast<unsigned>(side),
                            static_cast<unsigned>(side), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(side * side * 3));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      for (const unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
        unsigned long v = p & mask, m = mask;
        while (m && !(m & 1)) {
          v >>= 1;
          m >>= 1;
        }
        rgb.push_back(static_cast<std::uint8_t>(m ? v * 255 / m : 0));
      }
    }
  XDestroyImage(image);
  return rgb;
}

// Pixels of two pictures of one square differing by more than a faint flicker.
int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int n = 0;
  for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > 40) {
        ++n;
        break;
      }
  return n;
}

TEST_F(WindowSettings, TheOnScreenSticksModeShowsAndHidesTheSticksInThePlayScene) {
  Options play;
  play.level = "Level1";
  play.seconds = 60;
  // Paused, the settings opened, the sticks' choice clicked once (auto -> always, -> never, ->
  // auto), the screen closed and the game resumed: three times.
  std::string timeline;
  for (const double from : {2.0, 5.0, 8.0})
    for (const auto& [after, what] : std::initializer_list<std::pair<double, const char*>>{
             {0.0, "key Escape"}, {0.4, "click SettingsButton"}, {0.9, "click onScreenSticksChoice"},
             {1.2, "key Escape"}, {1.5, "key Escape"}})
      timeline += std::to_string(from + after) + " " + what + "\n";

  struct Shot {
    double at;
    std::string mode;
    std::vector<std::uint8_t> pixels;
  };
  std::vector<Shot> shots;
  const double at[] = {1.8, 4.5, 7.5, 10.5, 12.5};  // before any change, always, never, auto, auto after a press
  const char* const modes[] = {"auto, untouched", "always", "never", "auto again", "auto after a press"};
  bool open = false, pressed = false, released = false;
  int side = 0;
  ASSERT_EQ(Run("sticks", play, timeline, [&](App& app, double t, SDL_Window* w) {
              ScrollSettingsToTheFoot(app, open);
              if (shots.size() < std::size(at) && t >= at[shots.size()])
                shots.push_back({t, modes[shots.size()], LeftStickPixels(w, side)});
              // A mouse press on the left stick's centre (no push: the crane stays put) and its release.
              host::VirtualSticks sticks;
              sticks.Layout(kWidth, kHeight);
              SDL_Event e{};
              e.button.windowID = SDL_GetWindowID(w);
              e.button.button = SDL_BUTTON_LEFT;
              e.button.x = static_cast<Sint32>(sticks.left().centre.x);
              e.button.y = static_cast<Sint32>(kHeight - sticks.left().centre.y);
              if (t >= 11.3 && !pressed) {
                pressed = true;
                e.type = SDL_MOUSEBUTTONDOWN;
                e.button.state = SDL_PRESSED;
                SDL_PushEvent(&e);
              } else if (t >= 11.6 && !released) {
                released = true;
                e.type = SDL_MOUSEBUTTONUP;
                e.button.state = SDL_RELEASED;
                SDL_PushEvent(&e);
              }
              if (shots.size() == std::size(at)) Quit();
            }),
            0);
  ASSERT_EQ(shots.size(), std::size(at));
  const Shot &untouched = shots[0], &always = shots[1], &never = shots[2], &autoAgain = shots[3], &afterPress = shots[4];
  const int square = side * side;
  for (const Shot& shot : shots) ASSERT_EQ(static_cast<int>(shot.pixels.size()), square * 3) << "the window's picture was read";
  // The sticks' rings and knob cover a good share of their square; a hidden stick leaves the site.
  EXPECT_GT(Differing(always.pixels, never.pixels), square / 10) << "always draws the stick, never does not";
  EXPECT_LT(Differing(untouched.pixels, never.pixels), square / 50) << "auto hides it until a touch";
  EXPECT_LT(Differing(autoAgain.pixels, never.pixels), square / 50) << "and again after always: always revealed nothing";
  EXPECT_GT(Differing(afterPress.pixels, never.pixels), square / 10) << "a press in the corner shows it";
  EXPECT_LT(Differing(afterPress.pixels, always.pixels), square / 20) << "as always does";
}

}  // namespace
