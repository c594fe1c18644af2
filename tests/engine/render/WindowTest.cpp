// The window front end's frame loop, run on the offscreen driver: it ticks the runtime once per
// frame, hands the per-frame hook the frame before the tick, and follows the drawable size.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Screen.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/support/RuntimeFixture.h"

namespace {

// Records the "Yaw" axis each Update, as the crane would read it.
class YawProbe : public host::Component {
  HOST_COMPONENT(YawProbe)

 public:
  void Update() override { seen.push_back(host::Input::GetAxis("Yaw")); }
  std::vector<float> seen;
};
HOST_DEFINE_TYPE(YawProbe, "YawProbe")

// Records the frames in which the game heard that the window lost focus.
class FocusProbe : public host::Component {
  HOST_COMPONENT(FocusProbe)

 public:
  void Update() override {
    if (host::Input::FocusLost()) lostAt.push_back(host::Runtime::Current()->time().frameCount);
  }
  std::vector<std::uint64_t> lostAt;
};
HOST_DEFINE_TYPE(FocusProbe, "FocusProbe")

class WindowTest : public jibtest::RuntimeTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!rendertest::OffscreenGlAvailable(why)) GTEST_SKIP() << why;
    host::Screen::Reset();
  }
  void TearDown() override { host::Screen::Reset(); }
};

TEST_F(WindowTest, RunsFramesFeedsTheHookAndStops) {
  Make("Camera")->AddComponent<host::Camera>();
  host::Object* crate = Make("Crate");
  crate->transform().SetPosition({0, 0, 5});
  crate->AddComponent<host::MeshRenderer>();
  auto* probe = Make("Probe")->AddComponent<YawProbe>();

  host::WindowOptions options;
  options.width = 640;
  options.height = 360;
  options.maxFrames = 3;
  options.showHelp = options.showFrameRate = true;  // the overlay paths run too
  std::vector<std::int64_t> frames;
  const int code = host::RunWindow(options, rt(), [&](host::WindowControl& c) {
    frames.push_back(c.frame);
    EXPECT_GE(c.realDeltaTime, 0.0f);
    EXPECT_LE(c.realDeltaTime, options.maxFrameSeconds);
    // A replayed timeline writes axes here; the frame's components must see them.
    c.runtime.input().SetAxis("Yaw", 0.25f * static_cast<float>(c.frame + 1));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(frames, (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_EQ(rt().time().frameCount, 3u);
  EXPECT_EQ(probe->seen, (std::vector<float>{0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(host::Screen::width(), 640);
  EXPECT_EQ(host::Screen::height(), 360);

  // Asking to quit from the hook ends the run before that frame ticks.
  const std::uint64_t before = rt().time().frameCount;
  options.maxFrames = 0;
  EXPECT_EQ(host::RunWindow(options, rt(), [](host::WindowControl& c) { c.quit = c.frame == 1; }), 0);
  EXPECT_EQ(rt().time().frameCount, before + 1);
}

TEST_F(WindowTest, TheWindowLosingFocusOrGoingToTheBackgroundReachesTheGame) {
  auto* probe = Make("Probe")->AddComponent<FocusProbe>();
  host::WindowOptions options;
  options.width = 320;
  options.height = 180;
  options.maxFrames = 6;
  const int code = host::RunWindow(options, rt(), [&](host::WindowControl& c) {
    SDL_Event e{};
    if (c.frame == 1) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    } else if (c.frame == 2) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    } else if (c.frame == 3) {
      e.type = SDL_APP_WILLENTERBACKGROUND;
    } else {
      return;
    }
    SDL_PushEvent(&e);  // polled at the start of the next frame
  });
  EXPECT_EQ(code, 0);
  // Frame counts after the tick that heard it: the event pushed in frame 1's hook is polled in frame 2.
  EXPECT_EQ(probe->lostAt, (std::vector<std::uint64_t>{3, 5}));
}

}  // namespace

namespace {

TEST_F(WindowTest, APadsBackButtonTogglesTheHelpAsF1Does) {
  host::WindowOptions options;
  options.width = 320;
  options.height = 180;
  options.maxFrames = 6;
  std::vector<bool> shown;
  const int code = host::RunWindow(options, rt(), [&](host::WindowControl& c) {
    shown.push_back(c.showHelp);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = c.frame == 1 || c.frame == 3 ? SDL_CONTROLLER_BUTTON_BACK : SDL_CONTROLLER_BUTTON_A;
    SDL_PushEvent(&e);  // polled at the start of the next frame
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, false, false}));
}

}  // namespace
