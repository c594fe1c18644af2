// The window front end's frame loop, run on the offscreen driver: it ticks the runtime once per
// frame, hands the per-frame hook the frame before the tick, and follows the drawable size.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"
#include "engine/ui/Camera.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/Screen.h"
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

}  // namespace
