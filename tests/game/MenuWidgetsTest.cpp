// The level chooser's widgets and the play screen's grab button, on a real runtime with pointer
// input through the event system.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/scene/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/anim/TweenPosition.h"
#include "engine/anim/TweenScale.h"
#include "game/AutoScroll.h"
#include "game/ButtonTextSlide.h"
#include "game/CameraController.h"
#include "game/ConnectButtonUI.h"
#include "game/LevelButton.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameFixture.h"

// Declared outside the unnamed namespace on purpose: inside it, the name would mean a separate
// function local to this file, and the call in the registration test would not link.
void RegisterWidgetTypes();

namespace {

using host::Vec2;
using host::Vec3;

// A quarter of a second is exact in binary, so frame times add up without rounding: eight frames
// are exactly 2 s, which the tests of AutoScroll's delay rely on.
constexpr float kStep = 0.25f;
// Widgets made without an offset are pressed here.
const Vec2 kCentre(640.0f, 360.0f);  // of the default 1280 x 720 screen

// A sprite that tells itself apart from the others by its picture.
host::Sprite NamedSprite(const char* name) {
  // Each call builds a new picture, so the tests mostly compare sprites by path, through Shown.
  auto picture = std::make_shared<host::Picture>();
  picture->path = name;
  picture->width = picture->height = 4;
  // 4 x 4 pixels of 4 bytes make 64, each at 255: opaque white.
  picture->rgba.assign(64, 255);
  return host::Sprite(picture);
}

// ---- LevelButton ----

class LevelButtonTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  // The canvas must exist before MakeButton runs, since the button is parented to it. One frame
  // then passes before the test body starts.
  LevelButtonTest() : canvas(MakeCanvas()) {
    level = MakeButton("Level3");
    face = level->thisButton->image();
    Tick(1, kStep);
  }

  // One level button as the template builds it: sprite-swap face, number label, two pins.
  LevelButton* MakeButton(const char* name) {
    auto* image = MakeWidget<host::Image>(name, canvas, Vec2(120.0f));
    image->sprite = NamedSprite("plain");
    auto* button = image->gameObject().AddComponent<host::Button>();
    button->transition = host::Selectable::Transition::SpriteSwap;
    button->highlightedSprite = NamedSprite("plain-highlighted");
    button->pressedSprite = NamedSprite("plain-pressed");
    button->disabledSprite = NamedSprite("plain-disabled");
    auto* b = image->gameObject().AddComponent<LevelButton>();
    b->thisButton = button;
    b->buttonText = MakeWidget<host::Text>("Number", image, Vec2(100.0f));
    b->buttonText->text = "3";
    // Deliberately not white, so that the mastered look's change to opaque white can be told from
    // a label left alone.
    b->buttonText->color = host::Color(0.2f, 0.3f, 0.4f, 0.8f);
    b->noDamagePin = MakeWidget<host::Image>("NoDamagePin", image, Vec2(20.0f), Vec2(-40.0f, -40.0f));
    b->timeBonusPin = MakeWidget<host::Image>("TimeBonusPin", image, Vec2(20.0f), Vec2(40.0f, -40.0f));
    b->noDamage_locked = NamedSprite("nd-locked");
    b->noDamage_incomplete = NamedSprite("nd-incomplete");
    b->noDamage_completed = NamedSprite("nd-completed");
    b->timeBonus_locked = NamedSprite("tb-locked");
    b->timeBonus_incomplete = NamedSprite("tb-incomplete");
    b->timeBonus_completed = NamedSprite("tb-completed");
    b->levelCompleteSprite_normal = NamedSprite("mastered");
    b->levelCompleteSprite_pressed = NamedSprite("mastered-pressed");
    // The lock sits inside the button's 120 unit face, and its name is derived from the button's
    // so that several buttons on one canvas stay distinguishable.
    auto* lock = MakeWidget<host::Image>((std::string(name) + "Lock").c_str(), image, Vec2(20.0f), Vec2(40.0f, 40.0f));
    // Without this the lock, lying over the face, could take the pointer in place of the button.
    lock->raycastTarget = false;
    auto* shake = lock->gameObject().AddComponent<host::TweenScale>();
    shake->from = host::Vec3(1.5f, 1.5f, 1.0f);
    shake->to = host::Vec3(1.0f);
    shake->duration = 0.4f;
    // Left disabled so that the tween does not play by itself; the tap test needs the shake to
    // start from the tap.
    shake->SetEnabled(false);
    b->lockIcon = &lock->gameObject();
    return b;
  }

  // A sprite without a picture reads as "none", so a missing sprite fails with a readable text
  // instead of a null dereference.
  static std::string Shown(const host::Sprite& s) { return s.picture ? s.picture->path : "none"; }

  host::Canvas* canvas;
  LevelButton* level;
  host::Image* face;
};

// The flags stand in the order of SetPins' arguments. Go by the table for their sense: damage set
// to true is what gives the "nd-completed" picture, so it marks the bonus as earned.
struct PinCase {
  bool unlocked, damage, time, noTime, mastered;
  const char* noDamageShows;
  const char* timeShows;
  // The opposite of noTime in each row. The time pin's picture is checked even where the pin is
  // hidden.
  bool timePinVisible;
};
constexpr PinCase kPins[] = {
    // unlocked damage time  noTime mastered  no-damage pin    time pin          time pin shown
    {false, true, true, false, false, "nd-locked", "tb-locked", true},  // locked wins over bonuses
    {false, false, false, false, false, "nd-locked", "tb-locked", true},
    {true, false, false, false, false, "nd-incomplete", "tb-incomplete", true},
    {true, true, false, false, false, "nd-completed", "tb-incomplete", true},
    {true, false, true, true, false, "nd-incomplete", "tb-completed", false},  // untimed: no time pin
    {true, true, true, false, true, "nd-completed", "tb-completed", true},
    {false, true, true, true, true, "nd-locked", "tb-locked", false},
};

TEST_F(LevelButtonTest, PinsShowTheLevelsStatus) {
  for (const PinCase& c : kPins) {
    LevelButton* b = MakeButton("LevelN");  // SetPins runs once per button
    b->SetPins(c.unlocked, c.damage, c.time, c.noTime, c.mastered);
    // Names the row in a failure message by the pictures it expects.
    const std::string what = std::string(c.noDamageShows) + "/" + c.timeShows + (c.mastered ? "/mastered" : "");
    EXPECT_EQ(Shown(b->noDamagePin->sprite), c.noDamageShows) << what;
    EXPECT_EQ(Shown(b->timeBonusPin->sprite), c.timeShows) << what;
    EXPECT_EQ(b->timeBonusPin->gameObject().activeSelf(), c.timePinVisible) << what;
    EXPECT_TRUE(b->noDamagePin->gameObject().activeSelf()) << what;
    EXPECT_EQ(Shown(b->thisButton->image()->sprite), c.mastered ? "mastered" : "plain") << what;
    EXPECT_EQ(Shown(b->thisButton->pressedSprite), c.mastered ? "mastered-pressed" : "plain-pressed") << what;
  }
}

// The mastered look belongs to the face and the label, and the locked state to the pins, so both
// can apply to one button.
TEST_F(LevelButtonTest, AMasteredButtonGetsTheMasteredLookEvenWhenLocked) {
  level->SetPins(false, false, false, false, true);
  host::Button& b = *level->thisButton;
  EXPECT_EQ(face->sprite, level->levelCompleteSprite_normal);
  EXPECT_EQ(b.pressedSprite, level->levelCompleteSprite_pressed);
  // The swap sprites of the plain look have to go as well; any left behind would belong to a
  // different face from the mastered one.
  EXPECT_FALSE(b.highlightedSprite);
  EXPECT_FALSE(b.selectedSprite);
  EXPECT_FALSE(b.disabledSprite);
  // The label's colour is replaced, from the fixture's translucent blue-grey to opaque white,
  // while its text stays.
  EXPECT_EQ(level->buttonText->color, host::Color(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(level->buttonText->text, "3");
  EXPECT_EQ(Shown(level->noDamagePin->sprite), "nd-locked");
}

TEST_F(LevelButtonTest, AnUnmasteredButtonKeepsItsOwnLook) {
  level->SetPins(true, true, true, false, false);
  EXPECT_EQ(Shown(face->sprite), "plain");
  EXPECT_EQ(Shown(level->thisButton->highlightedSprite), "plain-highlighted");
  EXPECT_EQ(Shown(level->thisButton->disabledSprite), "plain-disabled");
  EXPECT_EQ(level->buttonText->color, host::Color(0.2f, 0.3f, 0.4f, 0.8f));
}

// A locked level shows its lock and a tap on it shakes the lock; an open level hides it, and its
// tap starts the level instead.
TEST_F(LevelButtonTest, ALockedLevelShowsItsLockAndATapShakesIt) {
  struct Case {
    bool unlocked;
    bool lockShown;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    // Buttons from earlier rounds and the fixture's own stay on the canvas, so each gets its own
    // name for Click to find it by.
    LevelButton* b = MakeButton(c.unlocked ? "Open" : "Locked");
    // SetPins is not relied on to make the button usable: the test sets that itself. With
    // interactable off, onClick must stay silent, yet the tap still has to reach the code that
    // shakes the lock.
    b->thisButton->interactable = c.unlocked;
    int presses = 0;
    b->thisButton->onClick.AddListener([&] { ++presses; });
    b->SetPins(c.unlocked, false, false, false, false);
    Tick(1, kStep);
    EXPECT_EQ(b->lockIcon->activeSelf(), c.lockShown);
    ASSERT_TRUE(host::EventSystem::Current().Click(b->gameObject().name));
    Tick(1, kStep);
    EXPECT_EQ(presses, c.unlocked ? 1 : 0);
    if (c.lockShown) {
      // One 0.25 s frame falls inside the 0.4 s shake from 1.5 to 1.0. On a straight line the
      // scale would then be 1.5 - 0.5 x 0.625, about 1.19, so 1.1 leaves some room.
      EXPECT_GT(b->lockIcon->transform().localScale().x, 1.1f) << "the lock pops at the tap";
      // Sixty frames are 15 s, far beyond the shake's 0.4 s.
      Tick(60, kStep);
      EXPECT_FLOAT_EQ(b->lockIcon->transform().localScale().x, 1.0f) << "and settles";
    }
  }
}

// ---- AutoScroll ----

// A 200 x 200 view over a 200 x 600 list hanging from its top, scrolling by itself.
class AutoScrollTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  AutoScrollTest() : canvas(MakeCanvas()) {
    auto* view = MakeWidget<host::Image>("LevelScroll", canvas, Vec2(200.0f));
    scroll = view->gameObject().AddComponent<host::ScrollRect>();
    // The list is 400 units taller than its view, which leaves room for the scrolling the tests
    // do: ten units a frame, without reaching the end.
    content = MakeRect("Content", view, Vec2(200.0f, 600.0f));
    // Anchors and pivot at the top centre make an anchored y of 0 mean "at the top", and a larger
    // y mean further down the list.
    content->SetAnchorMin(Vec2(0.5f, 1.0f));
    content->SetAnchorMax(Vec2(0.5f, 1.0f));
    content->SetPivot(Vec2(0.5f, 1.0f));
    // Starting away from the top makes the later check for the top meaningful: a list that was
    // there already would prove nothing.
    content->SetAnchoredPosition(Vec2(0.0f, 150.0f));  // somewhere down the list
    scroll->content = host::Ref<host::RectTransform>(content);
    scroll->horizontal = false;
    // The view runs a frame before AutoScroll is added, so AutoScroll meets a list that is already
    // scrolled down.
    Tick(1, kStep);
    autoScroll = view->gameObject().AddComponent<AutoScroll>();
    autoScroll->targetVelocity = Vec2(0.0f, 40.0f);
  }

  // Read straight from the content, so a test sees the real movement and not the velocity that was
  // asked for.
  float contentY() const { return content->anchoredPosition().y; }
  // How far the list moves in the next frame. Forced, it moves exactly the target velocity's
  // frame share (the view decelerates it only after moving).
  float NextFrameMove() {
    const float before = contentY();
    Tick(1, kStep);
    return contentY() - before;
  }
  // 40 units a second for 0.25 s is 10 units a frame.
  static constexpr float kForcedMove = 40.0f * kStep;

  host::Canvas* canvas;
  host::ScrollRect* scroll;
  host::RectTransform* content;
  AutoScroll* autoScroll;
};

// Built on its own, without an object, so only the initial values of the fields are seen.
TEST_F(AutoScrollTest, DefaultsAreASlowDriftAfterTwoSeconds) {
  AutoScroll defaults;
  EXPECT_EQ(defaults.targetVelocity, Vec2(0.0f, 1.0f));
  EXPECT_FLOAT_EQ(defaults.delayToRestart, 2.0f);
}

TEST_F(AutoScrollTest, AFreshViewWaitsAtTheTopThenScrolls) {
  // No frame has run since AddComponent, so finding the view, pausing and jumping to the top must
  // all have happened while the component was being added.
  EXPECT_EQ(autoScroll->sr.get(), scroll);
  EXPECT_TRUE(autoScroll->paused);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  Tick(7, kStep);  // 1.75 s
  EXPECT_TRUE(autoScroll->paused);
  EXPECT_FLOAT_EQ(contentY(), 0.0f) << "held still at the top";
  // The eighth frame brings the count to 8 x 0.25 = 2 s, the default delay. It ends the pause but
  // does not move the list yet; movement starts with the ninth.
  EXPECT_FLOAT_EQ(NextFrameMove(), 0.0f) << "2 s: the pause ends in this frame";
  EXPECT_FALSE(autoScroll->paused);
  for (int frame = 0; frame < 8; ++frame)
    EXPECT_FLOAT_EQ(NextFrameMove(), kForcedMove) << "kept up against the view's deceleration, frame " << frame;
}

TEST_F(AutoScrollTest, DraggingPausesUntilTheDelayAfterTheLastDragMovement) {
  // Twelve frames are 3 s, so the opening pause is over and the list is moving when the drag
  // begins.
  Tick(12, kStep);
  ASSERT_FLOAT_EQ(NextFrameMove(), kForcedMove);
  host::EventSystem& events = host::EventSystem::Current();
  events.PointerDown(0, kCentre);
  // The pause must be set by the drag event itself, as no frame runs before the check.
  events.PointerMove(0, kCentre + Vec2(0.0f, 30.0f));  // the drag begins
  EXPECT_TRUE(autoScroll->paused);
  Tick(4, kStep);
  // Had the count run on from the first movement, the pause would end one second earlier and the
  // check at 1.5 s would fail.
  events.PointerMove(0, kCentre + Vec2(0.0f, 60.0f));  // one second later: the count restarts
  Tick(2, kStep);
  // Letting go does not restart the count: 0.5 s have passed since the last movement, and the four
  // frames that follow make 1.5 s.
  events.PointerUp(0, kCentre + Vec2(0.0f, 60.0f));
  Tick(4, kStep);  // 1.5 s after the last movement
  EXPECT_TRUE(autoScroll->paused);
  // This frame reaches 1.75 s. While paused after a drag, the list may move, but not at the forced
  // pace of 10 units.
  EXPECT_NE(NextFrameMove(), kForcedMove) << "the player's fling is left to the view";
  EXPECT_TRUE(autoScroll->paused);
  NextFrameMove();  // 2 s after the last movement
  EXPECT_FALSE(autoScroll->paused);
  EXPECT_FLOAT_EQ(NextFrameMove(), kForcedMove);

  // Called while the list is scrolling, it must return to the top and start a full new pause, with
  // the time counted so far set back to zero.
  autoScroll->ResetScroll();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  EXPECT_TRUE(autoScroll->paused);
  EXPECT_FLOAT_EQ(autoScroll->pausedTime, 0.0f);
  EXPECT_FLOAT_EQ(NextFrameMove(), 0.0f);
}

TEST_F(AutoScrollTest, ThePauseCountsScaledTime) {
  host::Time::SetTimeScale(0.0f);
  // Forty frames would be 10 s unscaled, five times the delay, yet at time scale 0 they must add
  // nothing.
  Tick(40, kStep);
  EXPECT_TRUE(autoScroll->paused);
  host::Time::SetTimeScale(1.0f);
  // Exactly 2 s of scaled time, just enough to end the pause.
  Tick(8, kStep);
  EXPECT_FALSE(autoScroll->paused);
}

// ---- ButtonTextSlide ----

class ButtonTextSlideTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  ButtonTextSlideTest() : canvas(MakeCanvas()) {
    auto* face = MakeWidget<host::Image>("PlayButton", canvas, Vec2(200.0f, 80.0f));
    button = face->gameObject().AddComponent<host::Button>();
    label = MakeWidget<host::Text>("Label", face, Vec2(180.0f, 60.0f));
    // The label covers most of the button, so it must let the pointer through for the press to
    // land on the button.
    label->raycastTarget = false;
    slide = face->gameObject().AddComponent<ButtonTextSlide>();
    slide->tweenTarget = &label->transform();
    slide->pressedPosition = Vec3(0.0f, -8.0f, 0.0f);
    slide->originalPosition = Vec3(0.0f, 0.0f, 0.0f);
    // The slide gets its first frame here, after its target and positions are set.
    Tick(1, kStep);
  }
  Vec3 labelAt() const { return label->transform().localPosition(); }
  // Finer frames than kStep, because a single 0.25 s frame would outlast the whole 0.2 s slide and
  // hide its middle.
  void Ticks(int n) { Tick(n, 0.05f); }

  host::Canvas* canvas;
  host::Button* button;
  host::Text* label;
  ButtonTextSlide* slide;
};

TEST_F(ButtonTextSlideTest, TheLabelSlidesToThePressedPositionAndBack) {
  host::EventSystem& events = host::EventSystem::Current();
  events.PointerDown(0, kCentre);
  Ticks(2);  // 0.1 s of 0.2
  // Half the time has passed, so the label should be well under way between 0 and -8. The bounds
  // of -1 and -7 leave the exact easing open.
  EXPECT_LT(labelAt().y, -1.0f);
  EXPECT_GT(labelAt().y, -7.0f) << "the move takes its duration";
  // Five frames in all, 0.25 s, so the 0.2 s slide has ended.
  Ticks(3);
  EXPECT_NEAR(labelAt().y, -8.0f, 1e-4f);
  events.PointerUp(0, kCentre);
  Ticks(5);
  EXPECT_NEAR(labelAt().y, 0.0f, 1e-4f);
  // The fixture adds no TweenPosition to the label, so one found here was put there by the slide.
  auto* move = label->gameObject().GetComponent<host::TweenPosition>();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->method, host::Tween::Method::EaseInOut);
  EXPECT_FLOAT_EQ(move->duration, 0.2f);
}

TEST_F(ButtonTextSlideTest, AButtonThatCannotBeUsedOrADisabledSlideMovesNothing) {
  button->interactable = false;
  // OnPress is called directly, past the event system, so it is the slide's own check of the
  // button that must stop the move.
  slide->OnPress(true);
  Ticks(5);
  EXPECT_EQ(labelAt(), Vec3(0.0f));
  button->interactable = true;
  // The button is usable again, which leaves the disabled slide as the only reason for nothing to
  // move.
  slide->SetEnabled(false);
  slide->OnPress(true);
  Ticks(5);
  EXPECT_EQ(labelAt(), Vec3(0.0f));
}

TEST_F(ButtonTextSlideTest, WithNoTargetTheButtonItselfMoves) {
  auto* face = MakeWidget<host::Image>("Other", canvas, Vec2(100.0f), Vec2(0.0f, -200.0f));
  face->gameObject().AddComponent<host::Button>();
  auto* own = face->gameObject().AddComponent<ButtonTextSlide>();
  // Positions are absolute, not offsets from where the widget rests: this button lies at -200, so
  // a press 4 units deep is -204.
  own->pressedPosition = Vec3(0.0f, -204.0f, 0.0f);
  own->originalPosition = Vec3(0.0f, -200.0f, 0.0f);
  // The target is left unset until here; by the end of this frame the slide has started and taken
  // its own transform.
  Tick(1, kStep);
  EXPECT_TRUE(own->mStarted);
  EXPECT_EQ(own->tweenTarget.get(), &face->transform());
  own->OnPress(true);
  Ticks(5);
  EXPECT_NEAR(face->rectTransform()->anchoredPosition().y, -204.0f, 1e-4f);
}

// ---- ConnectButtonUI ----

// The grab button over a hook target seen through the play camera, with its release place at the
// lower right of the screen.
class ConnectButtonTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  ConnectButtonTest() : canvas(MakeCanvas()) {
    host::Object* camObject = Make("PlayCam");
    cam = camObject->AddComponent<host::Camera>();
    camObject->transform().SetPosition(Vec3(0.0f, 8.0f, -25.0f));
    // The grab button is given no camera of its own; it looks through this static one, so it has
    // to be set before the first frame.
    CameraController::currentCam = cam;
    target = Make("GrabPoint");
    target->transform().SetPosition(Vec3(3.0f, 2.0f, 4.0f));

    // The place is off centre, so a button that has not moved cannot pass for one that has
    // arrived.
    drop = MakeRect("DropSpot", canvas, Vec2(120.0f), Vec2(500.0f, -250.0f));
    image = MakeWidget<host::Image>("GrabButton", canvas, Vec2(120.0f));
    pop = image->gameObject().AddComponent<host::TweenScale>();
    // Both tweens start disabled, so neither scales nor moves the button until the button's own
    // code plays it.
    pop->SetEnabled(false);
    pop->from = Vec3(0.0f);
    pop->duration = 0.25f;
    move = image->gameObject().AddComponent<host::TweenPosition>();
    move->SetEnabled(false);
    // Two frames of kStep, which lets the tests stop at the exact middle of a move.
    move->duration = 0.5f;
    grab = image->gameObject().AddComponent<ConnectButtonUI>();
    grab->buttonSpawnWorldLocation = &target->transform();
    grab->dropButtonLocation = drop;
    grab->rectTransform = image->rectTransform();
    grab->showTween = pop;
    grab->moveTween = move;
    grab->hookButtonImage = NamedSprite("hook");
    grab->unhookButtonImage = NamedSprite("unhook");
    Tick(1, kStep);
  }
  // The static pointer would otherwise outlive this fixture's camera and be seen by the next test.
  ~ConnectButtonTest() override { CameraController::ResetCurrentCam(); }

  Vec3 at() const { return image->transform().position(); }
  // Projects the target anew on each call, so it stays right after the target or the camera has
  // moved. The button's z must be exactly 0, as it lies flat on the screen.
  void ExpectOverTarget(const char* when) {
    const Vec3 s = cam->WorldToScreenPoint(target->transform().position());
    EXPECT_NEAR(at().x, s.x, 1e-3f) << when;
    EXPECT_NEAR(at().y, s.y, 1e-3f) << when;
    EXPECT_EQ(at().z, 0.0f) << when;
  }
  void ExpectAtDrop(const char* when) {
    const Vec3 d = drop->transform().position();
    EXPECT_NEAR(at().x, d.x, 1e-3f) << when;
    EXPECT_NEAR(at().y, d.y, 1e-3f) << when;
  }

  host::Canvas* canvas;
  host::Camera* cam;
  host::Object* target;
  host::RectTransform* drop;
  host::Image* image;
  host::TweenScale* pop;
  host::TweenPosition* move;
  ConnectButtonUI* grab;
};

TEST_F(ConnectButtonTest, ShownItFollowsTheWorldPointThroughTheCurrentCamera) {
  // The fixture does not set buttonSprite, so the component must have found the image on its own
  // object.
  EXPECT_EQ(grab->buttonSprite.get(), image);
  grab->Show();
  EXPECT_TRUE(grab->showing);
  EXPECT_EQ(image->sprite, grab->hookButtonImage);
  EXPECT_TRUE(pop->enabled());
  EXPECT_EQ(pop->direction(), host::Tween::Direction::Forward);
  Tick(1, kStep);
  ExpectOverTarget("shown");
  target->transform().SetPosition(Vec3(-6.0f, 1.0f, 10.0f));
  Tick(1, kStep);
  ExpectOverTarget("after the target moved");
  cam->transform().SetPosition(Vec3(4.0f, 8.0f, -25.0f));
  Tick(1, kStep);
  ExpectOverTarget("after the camera moved");

  grab->Hide();
  EXPECT_FALSE(grab->showing);
  EXPECT_EQ(pop->direction(), host::Tween::Direction::Reverse);
  // Taken after Hide, then compared once the target has moved, to show that following has stopped.
  const Vec3 parked = at();
  target->transform().SetPosition(Vec3(0.0f, 0.0f, 0.0f));
  Tick(2, kStep);
  EXPECT_EQ(at(), parked) << "a hidden button stays where it was";
}

TEST_F(ConnectButtonTest, LiftedItFloatsClearAboveTheWorldPointOrBelowItAtTheTopOfTheScreen) {
  // Measured in button heights: 1.1 x 120 = 132.
  grab->liftInHeights = 1.1f;  // the 120 px button's centre 132 px off the point
  grab->Show();
  Tick(1, kStep);
  const Vec3 low = cam->WorldToScreenPoint(target->transform().position());
  EXPECT_NEAR(at().x, low.x, 1e-3f);
  EXPECT_NEAR(at().y, low.y + 132.0f, 1e-2f) << "above the point";
  // A point near the top edge: no room above, so the button floats as far below.
  const float top = static_cast<float>(host::Screen::height()) - 40.0f;
  // The point goes 40 px below the top edge, at 680 of 720. A button 132 above it would be centred
  // at 812, off the screen, so it must go to 680 - 132 = 548.
  target->transform().SetPosition(cam->ScreenToWorldPoint(Vec3(low.x, top, 20.0f)));
  Tick(1, kStep);
  const Vec3 high = cam->WorldToScreenPoint(target->transform().position());
  EXPECT_NEAR(at().y, high.y - 132.0f, 1e-2f) << "below the point";
}

TEST_F(ConnectButtonTest, MoveToDropGlidesToTheReleasePlaceAndStaysThere) {
  grab->Show();
  Tick(1, kStep);
  const Vec3 start = at();
  grab->MoveToDrop();
  EXPECT_TRUE(grab->tweening);
  EXPECT_EQ(image->sprite, grab->unhookButtonImage);
  // The tween works in the canvas's anchored coordinates, where the drop place is (500, -250),
  // while at() gives world positions. Mixing the two would send the button elsewhere.
  EXPECT_EQ(move->from, Vec3(image->rectTransform()->anchoredPosition().x,
                             image->rectTransform()->anchoredPosition().y, 0.0f));
  EXPECT_EQ(move->to, Vec3(500.0f, -250.0f, 0.0f));
  Tick(1, kStep);  // half way: the tween moves it, not the world point
  const Vec3 d = drop->transform().position();
  EXPECT_NEAR(at().x, (start.x + d.x) * 0.5f, 0.5f);
  EXPECT_NEAR(at().y, (start.y + d.y) * 0.5f, 0.5f);
  Tick(1, kStep);
  // The 0.5 s move took two frames. From here the button must rest at the drop place rather than
  // go back to following.
  EXPECT_FALSE(grab->tweening);
  ExpectAtDrop("after the move");
  target->transform().SetPosition(Vec3(-6.0f, 1.0f, 10.0f));
  Tick(3, kStep);
  ExpectAtDrop("the world point no longer matters");
}

TEST_F(ConnectButtonTest, ShowDuringTheMoveReturnsOverTheWorldPointOnceTheMoveEnds) {
  grab->Show();
  Tick(1, kStep);
  grab->MoveToDrop();
  Tick(1, kStep);
  const Vec3 midway = at();
  // Show asks for the world point while the tween still owns the position. The picture changes at
  // once, but the following has to wait, or both would set the position in the same frame.
  grab->Show();
  EXPECT_EQ(image->sprite, grab->hookButtonImage) << "the grab picture shows at once";
  EXPECT_TRUE(grab->tweening);
  Tick(1, kStep);  // the move's last frame: the tween finishes it, the routine ends after Update
  EXPECT_NE(at(), midway);
  EXPECT_FALSE(grab->tweening);
  // The first frame with no move running, so following takes hold again.
  Tick(1, kStep);
  ExpectOverTarget("after the move ended");
}

TEST_F(ConnectButtonTest, ASecondMoveIsNotCutShortByTheFirst) {
  grab->Show();
  Tick(1, kStep);
  grab->MoveToDrop();
  Tick(1, kStep);
  // One frame into the first move. The new one needs two more frames, while the first would be due
  // to end after only one.
  grab->MoveToDrop();  // the grabber asks again mid-move: the new move runs its full length
  Tick(1, kStep);
  // The first move's end falls in this frame; if it cleared the flag, the second would count as
  // finished half way.
  EXPECT_TRUE(grab->tweening);
  Tick(1, kStep);
  EXPECT_FALSE(grab->tweening);
  ExpectAtDrop("after the second move");
}

// ---- registration ----

// Scenes name these types and fields; a misspelt name would leave a widget unwired in content.
TEST(WidgetTypesTest, EveryWidgetIsCreatableByNameWithItsSceneFields) {
  RegisterWidgetTypes();
  // A type may have several rows, one for each operation to look up, as TimeBarController does.
  struct TypeCase {
    const char* type;
    const char* field;    // one field the scenes set
    const char* message;  // one operation the scenes bind, or none
  };
  const TypeCase cases[] = {
      {"FaderPanel", "tweenAlpha", "SetToBlack"},
      {"TimeBarController", "timerFillAnimLength", "PauseButton_OnClick"},
      {"TimeBarController", "bonusPipTransform", "Unpause_OnClick"},
      {"TimerCountdown", "countdownEndEvent", nullptr},
      {"BonusTimeSlider", "mainTimer", nullptr},
      {"HoldTimerUI", "scaleTween", "Hide"},
      {"LevelButton", "levelCompleteSprite_pressed", nullptr},
      {"AutoScroll", "delayToRestart", "ResetScroll"},
      {"ButtonTextSlide", "pressedPosition", nullptr},
      {"ConnectButtonUI", "buttonSpawnWorldLocation", "MoveToDrop"},
  };
  for (const TypeCase& c : cases) {
    const host::TypeInfo* info = host::TypeInfo::Find(c.type);
    // Stops the test here, because the lines below go through the pointer.
    ASSERT_NE(info, nullptr) << c.type;
    EXPECT_NE(info->Create(), nullptr) << c.type;
    EXPECT_NE(info->FindField(c.field), nullptr) << c.type << "." << c.field;
    if (c.message) {
      EXPECT_NE(info->FindMessage(c.message), nullptr) << c.type << "." << c.message;
    }
  }
}

}  // namespace
