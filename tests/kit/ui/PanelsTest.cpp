// The kit's show/hide panels and fading overlays on a real runtime: the panel's state against its
// tween, which overlays take touches and when (through the UI's own hit testing), and the group
// whose touchability follows its opacity.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/tweens/TweenScale_LX.h"
#include "kit/ui/AlphaSetsInteractable.h"
#include "kit/ui/ErrorPanel.h"
#include "kit/ui/LX_Darkener.h"
#include "kit/ui/LoadingPanel.h"
#include "kit/ui/OverlayFadeController.h"
#include "kit/ui/SimplePanel.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogCapture;
using host::LogLevel;
using host::Vec2;
using Tavrel::Lumbrix::TweenAlpha_LX;
using Tavrel::Lumbrix::TweenScale_LX;
using Tavrel::Lumbrix::UITweener_LX;
using namespace Tavrel::Lumbrix::UI;
using Direction = Tavrel::Lumbrix::AnimationOrTween_LX::Direction;

// Tests the kit's panels and overlays singly, on layers built by hand instead of the kit's
// template. Layer() supplies an object with a group, an image and a resting alpha tween; a test
// adds the component in question, runs a frame where that component needs to start, and calls its
// show or hide method. Results are read from the group and the tween, and from Touched(), which
// asks the event system what lies at the screen's centre. State and touchability change inside the
// call, while opacity follows over later frames.
constexpr float kStep = 1.0f / 16.0f;  // adds up exactly

// Counts the finish announcements of a panel's tween.
class FinishCounter : public host::Component {
  HOST_COMPONENT(FinishCounter)

 public:
  // The tween calls its receiver by name, so the method has to be registered under the same text
  // that callWhenFinished is given.
  static void Describe(host::TypeBuilder<FinishCounter>& b) { b.Message("OnFinished", &FinishCounter::OnFinished); }
  void OnFinished() { ++calls; }
  int calls = 0;
};
HOST_DEFINE_TYPE(FinishCounter, "FinishCounter")

class PanelsTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  PanelsTest() : canvas(MakeCanvas()) {}

  void Seconds(float s) { Tick(static_cast<int>(s / kStep + 0.5f), kStep); }

  // A full-screen layer under the canvas: a group of alpha `alpha` that blocks nothing yet, an
  // image that catches touches, and a disabled alpha tween from 0 to 1 over 0.5 s, as the kit's
  // templates build them.
  host::Object* Layer(const char* name, float alpha = 0.0f) {
    host::Object* o = &MakeRect(name, canvas, Vec2(1280.0f, 720.0f))->gameObject();
    auto* group = o->AddComponent<host::CanvasGroup>();
    group->alpha = alpha;
    // The two touch flags start off, so finding them on later proves that the component switched
    // them.
    group->blocksRaycasts = false;
    group->interactable = false;
    o->AddComponent<host::Image>();
    auto* tween = o->AddComponent<TweenAlpha_LX>();
    // Kept at rest until a panel plays it; otherwise the opacity would change without a call.
    tween->SetEnabled(false);
    tween->from = 0.0f;
    tween->to = 1.0f;
    tween->duration = 0.5f;
    return o;
  }
  // Follows the pointer unchecked, so it is meant for objects made by Layer(), which have this
  // component.
  static host::CanvasGroup& Group(host::Object* o) { return *o->GetComponent<host::CanvasGroup>(); }
  static TweenAlpha_LX& Alpha(host::Object* o) { return *o->GetComponent<TweenAlpha_LX>(); }
  // What a finger at the screen's centre would press.
  host::Object* Touched() {
    // Runs a frame before asking, which also moves running tweens on by 1/16 s; a test that counts
    // time has to include it.
    Tick(1, kStep);
    return host::EventSystem::Current().Raycast(Vec2(640.0f, 360.0f));
  }

  host::Canvas* canvas;
};

// ---- SimplePanel -----------------------------------------------------------------------------------

TEST_F(PanelsTest, APanelTakesTheFirstKitTweenOnItsObjectUnlessOneIsSet) {
  host::Object* o = Layer("Panel");
  // Added after the layer's alpha tween, which makes it the second kit tween on the object.
  auto* scale = o->AddComponent<TweenScale_LX>();
  scale->SetEnabled(false);
  auto* found = o->AddComponent<SimplePanel>();
  host::Object* other = Layer("Other");
  auto* given = other->AddComponent<SimplePanel>();
  // Taken from another object on purpose: the panel could not have found this one by searching its
  // own.
  given->showTween = scale;
  // The search happens when the panel starts, so the tween set in content has to be in place
  // before this frame.
  Tick(1, kStep);
  EXPECT_EQ(found->showTween.get(), &Alpha(o)) << "the first kit tween of the object";
  EXPECT_EQ(given->showTween.get(), scale) << "a tween set in content stays";
}

TEST_F(PanelsTest, ShowAndHideSetTheStateOutrightAndPlayTheTweenFromWhereItStands) {
  host::Object* o = Layer("Panel");
  auto* panel = o->AddComponent<SimplePanel>();
  Tick(1, kStep);
  EXPECT_FALSE(panel->showing);

  panel->Show();
  EXPECT_TRUE(panel->showing);
  Seconds(0.125f);
  // Two of eight frames have run, so the fade is somewhere in between. The bounds avoid relying on
  // the exact curve.
  const float mid = Group(o).alpha;
  EXPECT_GT(mid, 0.0f);
  EXPECT_LT(mid, 1.0f);
  panel->Hide();
  EXPECT_FALSE(panel->showing) << "hidden at once, mid-fade";
  Tick(1, kStep);
  // One frame back is lower than before but above 0, which rules out both a jump to hidden and a
  // restart from full opacity.
  EXPECT_LT(Group(o).alpha, mid) << "the fade turns back from where it stood";
  EXPECT_GT(Group(o).alpha, 0.0f);
  panel->Show();
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 1.0f);
  EXPECT_TRUE(panel->showing);
  panel->Hide();
  // A second Hide() in a row must not turn the panel back to showing, as a toggle would.
  panel->Hide();
  EXPECT_FALSE(panel->showing);
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 0.0f);
}

TEST_F(PanelsTest, ToggleShowsAHiddenPanelAndHidesAShownOne) {
  host::Object* o = Layer("Panel");
  auto* panel = o->AddComponent<SimplePanel>();
  Tick(1, kStep);
  panel->Toggle();
  EXPECT_TRUE(panel->showing);
  EXPECT_EQ(Alpha(o).direction(), Direction::Forward);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 1.0f);
  panel->Toggle();
  EXPECT_FALSE(panel->showing);
  EXPECT_EQ(Alpha(o).direction(), Direction::Reverse);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 0.0f);
}

TEST_F(PanelsTest, ShowingAShownPanelAgainAnnouncesItsFinishAgain) {
  host::Object* o = Layer("Panel");
  auto* counter = o->AddComponent<FinishCounter>();
  Alpha(o).eventReceiver = o;
  // Has to equal the name registered by FinishCounter, or the count would stay at 0.
  Alpha(o).callWhenFinished = "OnFinished";
  auto* panel = o->AddComponent<SimplePanel>();
  Tick(1, kStep);
  panel->Show();
  Seconds(0.5f);
  ASSERT_EQ(counter->calls, 1);
  panel->Show();
  // No frame has passed since the second Show(), so the announcement came from within that call.
  EXPECT_EQ(counter->calls, 2) << "the finished tween finishes again at once";
  EXPECT_FLOAT_EQ(Group(o).alpha, 1.0f);
}

TEST_F(PanelsTest, APanelWithoutTweenStillChangesItsStateAndSaysWhy) {
  // Made without Layer(), so the object has no tween for the panel to find.
  host::Object* o = &MakeRect("Bare", canvas, Vec2(100.0f, 100.0f))->gameObject();
  auto* panel = o->AddComponent<SimplePanel>();
  Tick(1, kStep);
  LogCapture log;
  panel->Show();
  EXPECT_TRUE(panel->showing);
  // The toggle goes by the panel's own state, not by a tween's direction, so it works here too.
  panel->Toggle();
  EXPECT_FALSE(panel->showing);
  EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "SimplePanel on 'Bare' has no tween"));
}

// ---- overlays ----------------------------------------------------------------------------------------

TEST_F(PanelsTest, TheLoadingPanelBlocksTouchesWhileShownEvenBeforeItStarts) {
  host::Object* o = Layer("Loading");
  auto* loading = o->AddComponent<LoadingPanel>();
  // No frame has run yet: this panel collects its parts on creation, unlike the error panel below,
  // and can be shown straight away.
  EXPECT_EQ(loading->showTween.get(), &Alpha(o)) << "taken when it is created";
  EXPECT_EQ(loading->canvasGroup.get(), &Group(o));

  loading->Show();
  EXPECT_TRUE(Group(o).blocksRaycasts);
  EXPECT_TRUE(Alpha(o).enabled());
  EXPECT_EQ(Alpha(o).direction(), Direction::Forward);
  // Found after a single frame of fading, so blocking does not wait for full opacity.
  EXPECT_EQ(Touched(), o);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 1.0f);

  loading->Hide();
  EXPECT_FALSE(Group(o).blocksRaycasts);
  // Nothing else lies on the canvas, so a touch that passes the panel finds no object at all.
  EXPECT_EQ(Touched(), nullptr) << "touches pass while it fades out";
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 0.0f);
  EXPECT_FALSE(Group(o).interactable) << "the loading panel leaves interactable alone";
}

TEST_F(PanelsTest, TheErrorPanelShowsItsMessageAndTakesItsPartsOnlyWhenItStarts) {
  host::Object* o = Layer("Error");
  auto* label = MakeWidget<host::Text>("Message", o->GetComponent<host::RectTransform>(), Vec2(400.0f, 60.0f));
  // Otherwise the label in the middle of the layer could be hit instead, and the check for the
  // layer itself would fail.
  label->raycastTarget = false;
  auto* error = o->AddComponent<ErrorPanel>();
  error->errorLabel = label;

  {
    LogCapture log;
    // Shown before its first frame, the panel can already write its text, because the label was
    // assigned by hand; the group and the tween are still unknown to it.
    error->Show("Could not reach the server");
    EXPECT_EQ(label->text, "Could not reach the server");
    EXPECT_FALSE(Group(o).blocksRaycasts) << "before it starts it has no group to drive";
    EXPECT_FALSE(Alpha(o).enabled());
    EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "ErrorPanel on 'Error'"));
  }

  // This frame starts the panel, which now picks up the group and the tween on its object.
  Tick(1, kStep);
  EXPECT_EQ(error->showTween.get(), &Alpha(o));
  EXPECT_EQ(error->canvasGroup.get(), &Group(o));
  error->Show("Try again later");
  EXPECT_EQ(label->text, "Try again later") << "shown as given, not looked up";
  EXPECT_TRUE(Group(o).blocksRaycasts);
  EXPECT_EQ(Touched(), o);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 1.0f);
  error->Hide();
  EXPECT_FALSE(Group(o).blocksRaycasts);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 0.0f);
}

TEST_F(PanelsTest, TheOverlayTakesEveryTouchOnlyWhileDarkened) {
  host::Object* o = Layer("Overlay");
  auto* image = o->GetComponent<host::Image>();
  // The overlay switches this flag as well as the group's two, so it starts off like them.
  image->raycastTarget = false;
  auto* overlay = o->AddComponent<OverlayFadeController>();
  // Assigned by hand before the first frame, as content would do it.
  overlay->fadeTween = &Alpha(o);
  overlay->canvasGroup = &Group(o);
  overlay->darkImage = image;
  Tick(1, kStep);
  EXPECT_EQ(Touched(), nullptr);

  overlay->Darken();
  EXPECT_TRUE(Group(o).blocksRaycasts);
  EXPECT_TRUE(Group(o).interactable);
  EXPECT_TRUE(image->raycastTarget);
  EXPECT_EQ(Touched(), o) << "it catches touches from the first frame of the fade";
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 1.0f);

  overlay->Undarken();
  // Touches are let go in the call itself, with the picture still fully dark.
  EXPECT_FALSE(Group(o).blocksRaycasts);
  EXPECT_FALSE(Group(o).interactable);
  EXPECT_FALSE(image->raycastTarget);
  EXPECT_EQ(Touched(), nullptr);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 0.0f);
}

TEST_F(PanelsTest, TheDarkenerOnlyFades) {
  host::Object* o = Layer("Darkener");
  auto* darkener = o->AddComponent<LX_Darkener>();
  darkener->tween = &Alpha(o);
  Tick(1, kStep);
  darkener->Darken();
  // A quarter of the 0.5 s fade: visibly under way, not yet done.
  Seconds(0.125f);
  EXPECT_GT(Group(o).alpha, 0.0f);
  EXPECT_LT(Group(o).alpha, 1.0f);
  // Checked in mid-fade, since the darkener, unlike the overlay, drives nothing but its tween.
  EXPECT_FALSE(Group(o).blocksRaycasts) << "it leaves touches alone";
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 1.0f);
  darkener->UnDarken();
  EXPECT_EQ(Alpha(o).direction(), Direction::Reverse);
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(Group(o).alpha, 0.0f);
}

// ---- AlphaSetsInteractable ---------------------------------------------------------------------------

TEST_F(PanelsTest, AGroupCatchesTouchesExactlyWhileItsOpacityIsAboveZero) {
  // Starts opaque with its touch flags off, a mismatch that the component has to settle by itself.
  host::Object* o = Layer("Window", 1.0f);
  o->AddComponent<AlphaSetsInteractable>();
  Tick(1, kStep);
  struct Case {
    float alpha;
    bool touchable;
  };
  // Zero and non-zero values alternate, so both flags have to change on every row. The 0.001 row
  // shows that there is no threshold above zero.
  const Case cases[] = {
      // alpha   catches touches
      {1.0f, true},
      {0.0f, false},
      {0.001f, true},
      {0.0f, false},
      {0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    Group(o).alpha = c.alpha;
    // The flags are set during a frame's update, not at the moment the opacity is assigned.
    Tick(1, kStep);
    EXPECT_EQ(Group(o).blocksRaycasts, c.touchable);
    EXPECT_EQ(Group(o).interactable, c.touchable);
    EXPECT_EQ(Touched() == o, c.touchable);
  }
}

TEST_F(PanelsTest, AFadeReachingZeroStopsTouchesInTheSameFrame) {
  // The driver is made after the group's component, so it updates later in each frame.
  host::Object* o = Layer("Window", 1.0f);
  o->AddComponent<AlphaSetsInteractable>();
  Tick(1, kStep);
  Alpha(o).from = 1.0f;
  Alpha(o).to = 0.0f;
  // Four frames, so the opacity reaches 0 well within the loop below.
  Alpha(o).duration = 0.25f;
  // Puts the tween at its new starting value of 1, so that playing forward is a fade-out from
  // there.
  Alpha(o).ResetToBeginning();
  Alpha(o).PlayForward();
  bool reachedZero = false;
  // Eight frames are twice what the fade needs; the limit keeps a fade that stalls from looping
  // for ever.
  for (int frame = 0; frame < 8 && !reachedZero; ++frame) {
    Tick(1, kStep);
    reachedZero = Group(o).alpha == 0.0f;
    // Compared in the frame that changed the opacity: a component lagging one frame behind would
    // still block touches when it is already 0.
    EXPECT_EQ(Group(o).blocksRaycasts, !reachedZero) << "frame " << frame << ", alpha " << Group(o).alpha;
  }
  // Without this the loop could end with a fade that never got to zero, and the case of interest
  // would go unchecked.
  EXPECT_TRUE(reachedZero);
}

}  // namespace
