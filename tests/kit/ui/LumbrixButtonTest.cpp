// The sign-in button with the kit's own animator states: animations only on a real change of
// visibility, touchability on every call (checked with real taps), and the player's initials.
#include "kit/ui/LumbrixButton.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/CurrentLudrin.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Vec2;
using host::Vec3;
using Tavrel::Lumbrix::CurrentLudrin;
using Tavrel::Lumbrix::TweenAlpha_LX;
using Tavrel::Lumbrix::UI::LumbrixButton;
using Direction = Tavrel::Lumbrix::AnimationOrTween_LX::Direction;

// Builds the sign-in button by hand and checks how its visible flag, its animator state, its
// touchability and its initials move together. The fixture loads the animator states from the
// kit's content, wires the parts and runs one frame; the tests then call the button's methods and
// let time pass in exact sixteenths. Opacity of the button comes from the animator and that of the
// initials from a separate tween, so both are checked. Taps go through the event system and are
// counted by a click listener.
constexpr float kStep = 1.0f / 16.0f;

// The button as its template builds it, with the animator states of the kit's content.
class LumbrixButtonTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  LumbrixButtonTest() {
    // The root must be set before the animator states are loaded further down.
    host::Resources::SetRoot(jibtest::ContentDir());
    host::Canvas* canvas = MakeCanvas();
    image = MakeWidget<host::Image>("LumbrixButton", canvas, Vec2(96.0f, 96.0f));
    host::Object& o = image->gameObject();
    // Touchability has two switches, this one and the button's interactable. Both start off, so a
    // later true has to come from the code under test.
    image->raycastTarget = false;
    group = o.AddComponent<host::CanvasGroup>();
    button = o.AddComponent<host::Button>();
    button->interactable = false;
    button->onClick.AddListener([this] { ++taps; });
    animator = o.AddComponent<host::Animator>();
    const auto states = host::Resources::LoadText("Prefabs/Kit/LumbrixButtonAnimator");
    std::string error;
    // A missing resource stops at the first operand, so the null pointer is not followed and the
    // expectation fails.
    EXPECT_TRUE(states && animator->LoadController(states->text, error)) << error;
    initials = MakeWidget<host::Text>("Initials", image, Vec2(96.0f, 96.0f));
    initials->raycastTarget = false;
    // Matches the tween's starting value, so the initials are invisible before the tween has ever
    // played.
    initials->color.a = 0.0f;
    initialsTween = initials->gameObject().AddComponent<TweenAlpha_LX>();
    // Left enabled, the tween could fade the initials in without anyone asking for them.
    initialsTween->SetEnabled(false);
    initialsTween->from = 0.0f;
    initialsTween->to = 1.0f;
    initialsTween->duration = 0.25f;
    lumbrix = o.AddComponent<LumbrixButton>();
    lumbrix->_button = button;
    lumbrix->_buttonImage = image;
    lumbrix->_initialsText = initials;
    lumbrix->_initialsTween = initialsTween;
    // The parts are assigned before this first frame, so the component finds them when it begins
    // to run.
    Tick(1, kStep);
  }
  ~LumbrixButtonTest() override { host::Resources::Clear(); }

  // Adding a half rounds to the nearest frame: 0.5 s gives 8 and 0.25 s gives 4.
  void Seconds(float s) { Tick(static_cast<int>(s / kStep + 0.5f), kStep); }
  bool Touchable() const { return button->interactable && image->raycastTarget; }
  // A real tap on the button; true when it was pressed (not only hit).
  bool Tap() {
    const int before = taps;
    host::EventSystem::Current().Click("LumbrixButton");
    return taps > before;
  }

  host::Image* image;
  host::CanvasGroup* group;
  host::Button* button;
  host::Animator* animator;
  host::Text* initials;
  TweenAlpha_LX* initialsTween;
  LumbrixButton* lumbrix;
  int taps = 0;
};

TEST_F(LumbrixButtonTest, TheKitsAnimatorHasBothStatesAndStartsHidden) {
  EXPECT_TRUE(animator->HasState(LumbrixButton::kAppearState));
  EXPECT_TRUE(animator->HasState(LumbrixButton::kDisappearState));
  // The code's state names have to match those in the content file, so the spelling is pinned here
  // as well.
  EXPECT_EQ(std::string(LumbrixButton::kAppearState), "LoginButtonAppear");
  EXPECT_EQ(std::string(LumbrixButton::kDisappearState), "LoginButtonDisappear");
  // No method of the button has been called yet; it is hidden by its starting state alone.
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(lumbrix->visible);
  EXPECT_FALSE(Tap());
}

TEST_F(LumbrixButtonTest, AppearPlaysOnceAndEveryCallMakesTheButtonTouchable) {
  lumbrix->PlayAppearAnimation();
  EXPECT_TRUE(lumbrix->visible);
  EXPECT_EQ(animator->GetCurrentState().name, "LoginButtonAppear");
  // Touchable straight from the call, before the animation has advanced by a frame.
  EXPECT_TRUE(Touchable());
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_FLOAT_EQ(image->transform().localScale().x, 1.0f);
  EXPECT_TRUE(Tap());

  // Already visible: no replay of the animation, but touchability is repaired.
  lumbrix->SetTouchable(false);
  EXPECT_FALSE(Tap());
  // No frame runs until the comparison, so a different time could only come from the animation
  // being started again.
  const float timeBefore = animator->GetCurrentState().time;
  lumbrix->PlayAppearAnimation();
  EXPECT_EQ(animator->GetCurrentState().name, "LoginButtonAppear");
  EXPECT_FLOAT_EQ(animator->GetCurrentState().time, timeBefore) << "the animation did not start again";
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(Touchable());
  EXPECT_TRUE(Tap());
}

TEST_F(LumbrixButtonTest, DisappearPlaysOnlyFromVisibleAndAlwaysMakesTheButtonUntouchable) {
  // Hidden already: no animation, the initials tween is left alone, untouchable all the same.
  lumbrix->SetTouchable(true);
  // Touchability was switched on just before, so its loss below is the work of the call and not
  // left over from the fixture.
  const std::string stateBefore = animator->GetCurrentState().name;
  lumbrix->PlayDisappearAnimation();
  EXPECT_EQ(animator->GetCurrentState().name, stateBefore);
  EXPECT_FALSE(initialsTween->enabled());
  EXPECT_FALSE(Touchable());
  EXPECT_FALSE(lumbrix->visible);

  lumbrix->PlayAppearAnimation();
  lumbrix->ShowInitials();
  // Covers both the appear animation and the 0.25 s tween of the initials.
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(initials->color.a, 1.0f);
  lumbrix->PlayDisappearAnimation();
  EXPECT_FALSE(lumbrix->visible);
  EXPECT_EQ(animator->GetCurrentState().name, "LoginButtonDisappear");
  EXPECT_EQ(initialsTween->direction(), Direction::Reverse) << "the initials fade with the button";
  EXPECT_FALSE(Touchable());
  // Refused right away, while the button is still fading out.
  EXPECT_FALSE(Tap());
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FLOAT_EQ(initials->color.a, 0.0f);
}

TEST_F(LumbrixButtonTest, TheButtonShowsTheSignedInPlayersInitials) {
  // The button reads these static fields when asked, so they are set before the call. Lower-case
  // names show that the initials are raised to capitals, giving "JD".
  CurrentLudrin::firstName = "jane";
  CurrentLudrin::lastName = "doe";
  lumbrix->ShowPlayerInitials();
  EXPECT_EQ(initials->text, "JD");
  EXPECT_EQ(initialsTween->direction(), Direction::Forward);
  // Exactly the tween's duration, four frames, so the fade ends on its last value.
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(initials->color.a, 1.0f);
  lumbrix->HideInitials();
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(initials->color.a, 0.0f);
  // Text set this way is shown as given and does not pass through the player's names.
  lumbrix->SetInitialsText("Q");
  EXPECT_EQ(initials->text, "Q");
}

}  // namespace
