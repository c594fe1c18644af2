// What the player sees in the shipped scenes, read back from off-screen pictures: the time bar's
// fill covers the share of its frame the clock has left, a knock puts its cost marker where the
// load was hit, and the chooser's pins change between a fresh and a mastered store. At the four
// window sizes the laid-out controls of the play screen, the result panel and the menu neither
// overlap nor leave the window, and their text stays readable.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/render/VirtualSticks.h"
#include "game/CameraController.h"
#include "game/GlobalData.h"
#include "game/Grabbable.h"
#include "game/LevelButton.h"
#include "game/Money.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "game/PromptLine.h"
#include "game/RankUpController.h"
#include "game/TimeBarController.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTimedLevel = "Level8a";

// A screen rectangle in pixels, y from the bottom.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool Overlaps(const Box& o, float slack) const {
    return x0 + slack < o.x1 && o.x0 + slack < x1 && y0 + slack < o.y1 && o.y0 + slack < y1;
  }
};

Box ScreenBox(const host::RectTransform& r) {
  host::Vec3 c[4];
  r.GetWorldCorners(c);
  return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)};
}

struct Colour {
  int r, g, b;
};

// A picture read back from the renderer.
struct Shot {
  host::Picture pic;
  bool Is(int x, int y, Colour c, int tolerance) const {
    // Screen y runs from the bottom, the picture's rows from the top.
    const int row = pic.height - 1 - y;
    if (x < 0 || row < 0 || x >= pic.width || row >= pic.height) return false;
    const std::uint8_t* p = &pic.rgba[(static_cast<std::size_t>(row) * pic.width + x) * 4];
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
  }
  // Share of the box's pixels of colour c.
  float Share(const Box& b, Colour c, int tolerance) const {
    int hits = 0, all = 0;
    for (int y = static_cast<int>(b.y0); y < static_cast<int>(b.y1); ++y)
      for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x, ++all) hits += Is(x, y, c, tolerance);
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.0f;
  }
};

std::optional<Shot> Render(host::Runtime& rt, const fs::path& dir, const std::string& name) {
  const fs::path file = dir / (name + ".png");
  if (!host::RenderScreenshot(rt, file, host::Screen::width(), host::Screen::height())) return std::nullopt;
  std::string why;
  std::optional<std::string> bytes = host::Resources::ReadFile(file, why);
  if (!bytes) return std::nullopt;
  std::optional<host::Picture> pic = host::Resources::DecodePicture(*bytes, host::Resources::kMaxPictureSide, why);
  if (!pic) return std::nullopt;
  return Shot{std::move(*pic)};
}

constexpr Colour kTimeFill{0xF2, 0xB7, 0x05};   // the time bar's fill
constexpr Colour kKnockRed{0xD6, 0x45, 0x41};   // the knock marker's burst
constexpr Colour kPinGold{0xF2, 0xC2, 0x26};    // a won pin
constexpr Colour kLockWhite{0xF4, 0xF4, 0xF0};  // the lock

// ---- layout: the controls a player reads or presses, as laid out at a window size

struct Control {
  std::string path;
  Box box;
  float pixelFontSize = 0;    // texts only
  bool partOfControl = false;  // a button's own label: checked for size, not for overlap
};

std::string PathOf(const host::Object& o) {
  std::string path = o.name;
  for (const host::Transform* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
  return path;
}

bool Shown(const host::Object& o) {
  if (!o.activeInHierarchy()) return false;
  const host::Vec3 s = o.transform().lossyScale();
  if (std::abs(s.x) < 0.2f || std::abs(s.y) < 0.2f) return false;  // popped out (scale tweens at 0)
  return host::CanvasGroup::Combine(o).alpha > 0.05f;
}

// The nearest button, toggle or slider above o, if any.
const host::RectTransform* ControlAbove(const host::Object& o) {
  for (const host::Transform* t = o.transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<host::Selectable>()) return t->gameObject().GetComponent<host::RectTransform>();
  return nullptr;
}

bool Within(const Box& inner, const Box& outer) {
  return inner.x0 >= outer.x0 - 2 && inner.y0 >= outer.y0 - 2 && inner.x1 <= outer.x1 + 2 && inner.y1 <= outer.y1 + 2;
}

// The box of the text's lines inside its rectangle (a label's rectangle is wider than its words).
std::optional<Box> InkBox(const host::Text& text, const host::RectTransform& r) {
  std::vector<host::Text::Line> lines;
  text.Layout(lines);
  if (lines.empty()) return std::nullopt;
  const host::Rect local = r.rect();
  const Box whole = ScreenBox(r);
  const float sx = whole.width() / local.width, sy = whole.height() / local.height;
  Box ink{1e9f, 1e9f, -1e9f, -1e9f};
  for (const host::Text::Line& l : lines) {
    const float x0 = whole.x0 + (l.topLeft.x - local.x) * sx;
    const float top = whole.y0 + (l.topLeft.y - local.y) * sy;
    ink.x0 = std::min(ink.x0, x0);
    ink.x1 = std::max(ink.x1, x0 + l.width * sx);
    ink.y1 = std::max(ink.y1, top);
    ink.y0 = std::min(ink.y0, top - text.lineHeight() * sy);
  }
  return ink;
}

// What of box the nearest mask above o lets be drawn (a scroll view's rows); none when all is cut.
std::optional<Box> Unmasked(const host::Object& o, Box box) {
  for (const host::Transform* t = &o.transform(); t; t = t->parent()) {
    const host::RectMask2D* mask = t->gameObject().GetComponent<host::RectMask2D>();
    if (!mask) continue;
    const host::Rect r = mask->screenRect();
    box = {std::max(box.x0, r.x), std::max(box.y0, r.y), std::min(box.x1, r.x + r.width), std::min(box.y1, r.y + r.height)};
    if (box.x0 >= box.x1 || box.y0 >= box.y1) return std::nullopt;
  }
  return box;
}

// Buttons, toggles and sliders as a whole; pictures and texts that are not drawn inside one (a
// button's label is part of the button, a time bar's icon beside it is not), as far as a mask
// lets them be drawn. Nothing hidden, popped out, masked away or wholly off the screen.
std::vector<Control> Controls(const host::Object& under) {
  std::vector<Control> out;
  const Box screen{0, 0, static_cast<float>(host::Screen::width()), static_cast<float>(host::Screen::height())};
  for (const host::RectTransform* r : under.GetComponentsInChildren<host::RectTransform>()) {
    const host::Object& o = r->gameObject();
    if (!Shown(o)) continue;
    Control c{PathOf(o), ScreenBox(*r)};
    if (o.GetComponent<host::Selectable>()) {
      // a control
    } else if (const host::Text* t = o.GetComponent<host::Text>(); t && !t->text.empty()) {
      std::optional<Box> ink = InkBox(*t, *r);
      if (!ink) continue;
      c.box = *ink;
      const float pixelsPerUnit = r->rect().width > 0 ? ScreenBox(*r).width() / r->rect().width : 1.0f;
      c.pixelFontSize = static_cast<float>(t->fontSize) * pixelsPerUnit;
    } else if (const host::Image* i = o.GetComponent<host::Image>(); i && i->sprite) {
      // an icon or a badge
    } else {
      continue;
    }
    std::optional<Box> drawn = Unmasked(o, c.box);
    if (!drawn) continue;  // scrolled out of its view
    c.box = *drawn;
    if (!c.box.Overlaps(screen, 0)) continue;  // parked off the screen until it slides in
    if (const host::RectTransform* control = ControlAbove(o); control && Within(c.box, ScreenBox(*control))) {
      if (c.pixelFontSize == 0) continue;
      c.partOfControl = true;
    }
    out.push_back(c);
  }
  return out;
}

bool IsAncestor(const std::string& a, const std::string& b) { return b.rfind(a + "/", 0) == 0; }

// Overlapping pairs, controls cut by the window's edge and texts too small to read.
std::vector<std::string> LayoutFaults(const std::vector<Control>& controls) {
  std::vector<std::string> faults;
  const float w = static_cast<float>(host::Screen::width()), h = static_cast<float>(host::Screen::height());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Control& a = controls[i];
    if (a.box.x0 < -1 || a.box.y0 < -1 || a.box.x1 > w + 1 || a.box.y1 > h + 1) faults.push_back(a.path + " leaves the window");
    if (a.pixelFontSize > 0 && a.pixelFontSize < 12.0f)
      faults.push_back(fmt::format("{} is {:.1f} px high", a.path, a.pixelFontSize));
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Control& b = controls[j];
      if (a.partOfControl || b.partOfControl || IsAncestor(a.path, b.path) || IsAncestor(b.path, a.path)) continue;
      if (a.box.Overlaps(b.box, 1.0f)) faults.push_back(a.path + " overlaps " + b.path);
    }
  }
  return faults;
}

struct WindowSize {
  int width, height;
};
const std::vector<WindowSize> kWindowSizes = {{1280, 720}, {1920, 1080}, {1024, 768}, {800, 600}};

class ScreensTest : public jibtest::PlaySceneTest {
 protected:
  void TearDown() override {
    host::Screen::SetSize(1280, 720);
    PlaySceneTest::TearDown();
  }
  // The clock runs and the countdown's dimming has cleared.
  void WaitForTheClock() {
    ASSERT_TRUE(TickUntil([&] { return lc->timer && lc->timer->runTime && lc->timer->barFilled; }, 12.0f));
    Tick(60);
  }
  // An object by its path from a root object ("HUD/TimeBar").
  host::Object& Find(const std::string& path) {
    const std::size_t slash = path.find('/');
    host::Object* o = rt().Find(path.substr(0, slash));
    for (std::size_t at = slash; o && at != std::string::npos;) {
      const std::size_t next = path.find('/', at + 1);
      host::Transform* child = o->transform().Find(path.substr(at + 1, next == std::string::npos ? next : next - at - 1));
      o = child ? &child->gameObject() : nullptr;
      at = next;
    }
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::vector<std::string> FaultsAtEachSize(const std::vector<std::string>& roots) {
    std::vector<std::string> faults;
    for (const WindowSize& s : kWindowSizes) {
      host::Screen::SetSize(s.width, s.height);
      Tick();
      std::vector<Control> controls;
      for (const std::string& root : roots) {
        const host::RectTransform* frame = Find(root).GetComponent<host::RectTransform>();
        for (Control& c : Controls(Find(root))) {
          // A panel's contents stay on the panel.
          if (frame && !Within(c.box, ScreenBox(*frame)))
            faults.push_back(fmt::format("{}x{}: {} leaves {}", s.width, s.height, c.path, root));
          controls.push_back(std::move(c));
        }
      }
      for (const std::string& f : LayoutFaults(controls)) faults.push_back(fmt::format("{}x{}: {}", s.width, s.height, f));
    }
    return faults;
  }
  // The shipped menu over the store as it stands.
  void OpenMenu() {
    ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
    Tick(90);  // the chooser has built its buttons and the fader has gone
  }
};

TEST_F(ScreensTest, TheTimeBarsFillCoversTheShareOfTimeLeft) {
  Play(kTimedLevel);
  WaitForTheClock();
  TimeBarController& timer = *lc->timer;
  const Box frame = ScreenBox(*Find("HUD/TimeBar").GetComponent<host::RectTransform>());
  const int row = static_cast<int>((frame.y0 + frame.y1) / 2);
  auto filledShare = [&](const Shot& shot) {
    int filled = 0;
    for (int x = static_cast<int>(frame.x0); x < static_cast<int>(frame.x1); ++x) filled += shot.Is(x, row, kTimeFill, 40);
    return static_cast<float>(filled) / frame.width();
  };
  struct Case {
    float remaining;  // share of the limit
    float shown;
  };
  for (const Case c : {Case{0.5f, 0.5f}, Case{0.25f, 0.25f}, Case{-0.001f, 0.0f}}) {
    timer.remainingGameTime = timer.totalGameTime * c.remaining;
    Tick(2);
    std::optional<Shot> shot = Render(rt(), dir_, "timebar");
    ASSERT_TRUE(shot);
    EXPECT_NEAR(filledShare(*shot), c.shown, 0.03f) << "with " << c.remaining << " of the time left";
  }
}

TEST_F(ScreensTest, AKnockShowsItsCostMarkerWhereTheLoadWasHit) {
  Play(kTimedLevel);
  WaitForTheClock();
  Grabbable* load = rt().FindObjectOfType<Grabbable>();
  ASSERT_NE(load, nullptr);
  ASSERT_TRUE(CameraController::currentCam);
  const host::Vec3 hit = CameraController::currentCam->WorldToScreenPoint(load->transform().position());
  ASSERT_TRUE(hit.x > 0 && hit.y > 0 && hit.x < host::Screen::width() && hit.y < host::Screen::height())
      << "the load is in view";
  const Box around{hit.x - 120, hit.y - 80, hit.x + 120, hit.y + 140};

  std::optional<Shot> before = Render(rt(), dir_, "before");
  ASSERT_TRUE(before);
  EXPECT_LT(before->Share(around, kKnockRed, 25), 0.01f) << "no marker before the knock";

  lc->DamageGrabbable(&load->transform(), 120);
  Tick(20);  // the marker has popped in
  std::optional<Shot> after = Render(rt(), dir_, "after");
  ASSERT_TRUE(after);
  EXPECT_GT(after->Share(around, kKnockRed, 25), 0.08f) << "the marker's burst around the hit";
  // Its middle is near the hit, a little above it (the marker rises and starts up to 0.75 m up).
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = static_cast<int>(around.y0); y < static_cast<int>(around.y1); ++y)
    for (int x = static_cast<int>(around.x0); x < static_cast<int>(around.x1); ++x)
      if (after->Is(x, y, kKnockRed, 25)) sx += x, sy += y, ++n;
  ASSERT_GT(n, 0);
  EXPECT_NEAR(sx / n, hit.x, 40.0);
  EXPECT_NEAR(sy / n, hit.y + 40.0, 60.0);
}

TEST_F(ScreensTest, TheChoosersPinsAndLocksDifferBetweenAFreshAndAMasteredStore) {
  Play(kTimedLevel);  // for the store and content; the menu replaces the scene
  struct Look {
    float noDamageGold, timeGold, lockWhite;  // shares of each rectangle
  };
  auto looks = [&] {
    std::vector<Look> out;
    std::optional<Shot> shot = Render(rt(), dir_, "menu");
    EXPECT_TRUE(shot);
    // The shown group's buttons only.
    for (LevelButton* b : rt().FindObjectsOfType<LevelButton>()) {
      if (!Shown(b->gameObject()) || !shot) continue;
      Look l{};
      l.noDamageGold = shot->Share(ScreenBox(*b->noDamagePin->gameObject().GetComponent<host::RectTransform>()), kPinGold, 20);
      l.timeGold = b->timeBonusPin->gameObject().activeInHierarchy()
                       ? shot->Share(ScreenBox(*b->timeBonusPin->gameObject().GetComponent<host::RectTransform>()), kPinGold, 20)
                       : -1.0f;
      l.lockWhite = shot->Share(ScreenBox(*b->lockIcon->GetComponent<host::RectTransform>()), kLockWhite, 12);
      out.push_back(l);
    }
    return out;
  };

  OpenMenu();
  const std::vector<Look> fresh = looks();
  ASSERT_EQ(fresh.size(), 10u) << "the apprentice group's ten buttons";

  for (const std::string& level : GlobalData::allLevels()) {
    host::Prefs().SetString(ProgressKeys::Status(level), "beaten");
    for (const std::string& key : {ProgressKeys::Damage(level), ProgressKeys::Time(level), ProgressKeys::Mastered(level)})
      host::Prefs().SetString(key, "complete");
  }
  host::Prefs().SetInt(ProgressKeys::CurrentRank(), 5);
  OpenMenu();
  const std::vector<Look> mastered = looks();
  ASSERT_EQ(mastered.size(), 10u);

  for (std::size_t i = 0; i < fresh.size(); ++i) {
    SCOPED_TRACE("button " + std::to_string(i + 1));
    EXPECT_LT(fresh[i].noDamageGold, 0.05f);
    EXPECT_GT(mastered[i].noDamageGold, 0.25f);
    // The first six levels have no time pin; the rest show it won only when mastered.
    EXPECT_EQ(fresh[i].timeGold < 0, i < 6);
    if (i >= 6) {
      EXPECT_LT(fresh[i].timeGold, 0.05f);
      EXPECT_GT(mastered[i].timeGold, 0.25f);
    }
    // Every level but the first is locked in a fresh store; none is once mastered.
    if (i > 0) {
      EXPECT_GT(fresh[i].lockWhite, 0.2f);
    }
    EXPECT_LT(mastered[i].lockWhite, 0.02f);
  }
  EXPECT_LT(fresh[0].lockWhite, 0.02f) << "the first level is open";
}

// The shipped rank-up panel at an apprentice step and at the step to journeyperson: the ring
// starts at the old rank's share, ends at the new one's (an apprentice's quarters) or runs full,
// flashes and clears (a new group); the badge turns to the new rank's; the ring takes the old
// rank's colour.
TEST_F(ScreensTest, TheRankUpPanelFillsTheRingAndSwapsTheBadge) {
  Play(kTimedLevel);
  RankUpController& panel = *lc->rankUpUI;
  const host::Image& ring = *panel.badgeColorFillImage;
  const host::Image& glow = *Find("HUD/RankUpPanel/Window/BadgeGroup/Glow").GetComponent<host::Image>();
  struct Case {
    int rank;
    float startFill, endFill;
    bool flashes;
  };
  for (const Case c : {Case{2, 0.25f, 0.5f, false}, Case{4, -1.0f, 0.0f, true}}) {
    SCOPED_TRACE("to rank " + std::to_string(c.rank));
    PlayerData::currentRank = c.rank;
    panel.ShowRankUpPanel();
    if (c.startFill >= 0) {
      EXPECT_NEAR(ring.fillAmount(), c.startFill, 1e-4f);
    }
    EXPECT_EQ(ring.color, panel.badgeColors.at(static_cast<std::size_t>(c.rank - 1)));
    EXPECT_EQ(panel.badgeImage->sprite, panel.badges.at(static_cast<std::size_t>(c.rank - 1)));
    float brightestGlow = 0.0f;
    ASSERT_TRUE(TickUntil([&] {
      brightestGlow = std::max(brightestGlow, glow.color.a);
      // The new wage is up and, after it, the next control.
      const std::string wage = Money::FormatC0(PlayerData::rankWages.at(static_cast<std::size_t>(c.rank))) + "/hr";
      return panel.wageText->text == wage && panel.nextArrowScaleTween->transform().localScale().x > 0.99f;
    }, 15.0f)) << "the next control comes up";
    EXPECT_NEAR(ring.fillAmount(), c.endFill, 0.05f);
    EXPECT_EQ(panel.badgeImage->sprite, panel.badges.at(static_cast<std::size_t>(c.rank)));
    EXPECT_EQ(brightestGlow > 0.5f, c.flashes) << "the ring's flash when it runs full";
    panel.HideRankUpPanel();
    Tick(60);
  }
}

// A touch player's two sticks, as the window lays them out, cover nothing the play screen shows:
// not the objective rows (five on the largest jobs), nor the grab button at its release place.
TEST_F(ScreensTest, TheOnScreenSticksCoverNoControlOfThePlayScreen) {
  Play("Level25");
  WaitForTheClock();
  ASSERT_EQ(lc->targets.size(), 5u) << "a job with five objective rows";
  const auto* dropPlace = Find("HUD/GrabButtonDropPlace").GetComponent<host::RectTransform>();
  ASSERT_NE(dropPlace, nullptr);
  for (const WindowSize& s : kWindowSizes) {
    SCOPED_TRACE(fmt::format("{}x{}", s.width, s.height));
    host::Screen::SetSize(s.width, s.height);
    Tick();
    host::VirtualSticks sticks;
    sticks.Layout(s.width, s.height);
    std::vector<Control> shown = Controls(Find("HUD"));
    shown.push_back({"HUD/GrabButtonDropPlace", ScreenBox(*dropPlace)});
    for (const host::VirtualSticks::Stick* stick : {&sticks.left(), &sticks.right()}) {
      const Box area{stick->centre.x - stick->radius, stick->centre.y - stick->radius, stick->centre.x + stick->radius,
                     stick->centre.y + stick->radius};
      for (const Control& c : shown) EXPECT_FALSE(c.box.Overlaps(area, 1.0f)) << c.path << " lies under a stick";
    }
  }
}

TEST_F(ScreensTest, NothingOverlapsOrLeavesTheWindowAtTheFourSizes) {
  Play(kTimedLevel);
  WaitForTheClock();
  // The prompt line up with its longest text (held there: this level gives no prompts).
  PromptLine* prompt = rt().FindObjectOfType<PromptLine>();
  ASSERT_NE(prompt, nullptr);
  prompt->SetEnabled(false);
  prompt->line->SetActive(true);
  prompt->label->text = "Levántalo bien y llévalo sobre la losa";
  EXPECT_EQ(FaultsAtEachSize({"HUD"}), std::vector<std::string>{}) << "the play screen";
  prompt->line->SetActive(false);

  // A ledger longer than its view: real things of the level, a long name, and many more rows.
  for (const char* name : {"SiteOffice", "BarrelA", "BarrelB"})
    if (host::Object* thing = rt().Find(name)) lc->HitScenery(thing, 1);
  lc->KnockSomethingToGround(rt().CreateObject("RooftopWaterTankNumberTwelveOnTheEastWing"), 1);
  for (int i = 0; i < 14; ++i) lc->HitScenery(rt().CreateObject("Shed" + std::to_string(i)), 1);
  lc->levelData->rankUpOnCompletion = false;  // straight to the result panel
  lc->WinNow();
  ASSERT_TRUE(TickUntil([&] { return lc->nextButton && lc->nextButton->interactable; }, 20.0f)) << "the won panel is counted";
  ASSERT_EQ(lc->damageLedgerScroll->content->transform().childCount(), 18) << "the ledger's rows";
  EXPECT_EQ(FaultsAtEachSize({"HUD/ResultPanel/Window"}), std::vector<std::string>{}) << "the result panel";

  OpenMenu();
  EXPECT_EQ(FaultsAtEachSize({"MenuCanvas", "KitCanvas", "MenuAds"}), std::vector<std::string>{}) << "the menu";
}

}  // namespace
