// The overlay's controls help on the shipped play screen: it finds a place clear of the level's
// name, its objectives and its buttons while the crane is being driven, and has none while a
// panel (the pause screen, the result panel) is over the screen.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/OverlayPlacement.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Screen.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

// About the help's size at 1280 x 720.
constexpr host::Vec2 kHelp(560, 190);

class OverlayPlacementOnThePlayScreen : public jibtest::PlaySceneTest {
 protected:
  std::optional<host::Rect> HelpPlace() {
    std::vector<host::Rect> covered;
    host::CollectVisibleUi(covered);
    return host::PlacePanel(kHelp, host::Vec2(static_cast<float>(host::Screen::width()), static_cast<float>(host::Screen::height())),
                            covered, host::kHelpPlaces, 12.0f);
  }
  host::Rect ScreenRect(const char* name) {
    const host::Object* o = rt().Find(name);
    EXPECT_NE(o, nullptr) << name;
    host::Vec3 c[4];
    o->GetComponent<host::RectTransform>()->GetWorldCorners(c);
    return host::Rect::MinMax(host::Vec2(c[0].x, c[0].y), host::Vec2(c[2].x, c[2].y));
  }
};

TEST_F(OverlayPlacementOnThePlayScreen, TheHelpKeepsClearOfTheHudAndGoesUnderAPanel) {
  Play("Level1");
  Tick(30);  // the fade-in is over
  const std::optional<host::Rect> place = HelpPlace();
  ASSERT_TRUE(place) << "room for the help beside the play HUD";
  for (const char* name : {"LevelName", "DamageCaused", "CameraButton", "PauseButton", "ReverseHoistToggle"}) {
    const host::Rect r = ScreenRect(name);
    EXPECT_LE(place->Intersect(r).width * place->Intersect(r).height, 0.0f) << "the help covers " << name;
  }

  ASSERT_TRUE(host::EventSystem::Current().Click("PauseButton"));
  Tick();
  EXPECT_FALSE(HelpPlace()) << "no help over the pause screen";
  ASSERT_TRUE(host::EventSystem::Current().Click("ResumeButton"));
  Tick();
  EXPECT_TRUE(HelpPlace());

  lc->WinNow();
  ASSERT_TRUE(TickUntil([&] { return !HelpPlace(); }, 10.0f)) << "no help over the result panel";
}

}  // namespace
