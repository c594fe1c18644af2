/*
 * Builds a complete play scene in memory and wires it into a level controller, so tests can load a
 * level, advance it frame by frame and read the results from the widgets. The constructor sets the
 * shared state first (resource root, preferences, player id, rank tables), then creates the
 * widgets and finally fills the controller's fields. No level is loaded at that point: a test
 * calls StartLevel, whose tick runs the controller's start step, so extra scene objects or field
 * changes must come before it. The remaining helpers advance frames, record text changes and
 * simulate loads resting in zones. The destructor undoes the resource root, preferences and player
 * id, which would otherwise reach the next test.
 */
#pragma once
// The play scene built in code for the level controller's tests: the main canvas with the
// objective list, the timer bar, the fader, the rank-up panel and the result panel, a camera, and
// the controller on its object "LevelController", reading level templates from the fixture folder
// tests/content-fixtures/levels and storing progress in a real SQLite file in a temp folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenPosition.h"
#include "engine/anim/TweenRotation.h"
#include "engine/anim/TweenScale.h"
#include "game/CameraController.h"
#include "game/DropTarget.h"
#include "game/FaderPanel.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "game/RankUpController.h"
#include "game/TimeBarController.h"
#include "kit/CurrentLudrin.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/support/PrefsFixture.h"

// Both functions are called at the start of the fixture's constructor, ahead of building any
// template from JSON.
void RegisterLevelTypes();
void RegisterLoadTypes();

namespace leveltest {

namespace fs = std::filesystem;

// A 1×1 picture, so that sprites made from different pictures compare different.
inline host::Sprite MakeSprite() {
  // Every call makes a new picture with the same single opaque white pixel, four bytes for 1 × 1
  // RGBA, so sprites differ by their picture object and not by their pixels.
  auto p = std::make_shared<host::Picture>();
  p->width = 1;
  p->height = 1;
  p->rgba = {255, 255, 255, 255};
  return host::Sprite(host::AssetRef<host::Picture>(p));
}

// Each test gets its own instance, and so a freshly built scene. The raw pointers among the
// members refer to objects in that scene; the fixture does not delete them.
class LevelTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  // The old resource root is saved in the initializer list, before the body replaces it, so the
  // destructor can put it back.
  LevelTest() : previousRoot_(host::Resources::Root()) {
    RegisterLevelTypes();
    RegisterLoadTypes();
    host::Resources::SetRoot(jibtest::SourceDir() / "tests" / "content-fixtures" / "levels");
    // The store works on a path inside prefsDir_, so progress from a test does not mix with real
    // preferences.
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefsDir_.StorePath()));
    // This id becomes the prefix of the progress keys, as in "p1Untimed-Time". Tests that spell
    // out a key depend on it.
    Tavrel::Lumbrix::CurrentLudrin::luid = "p1";
    // Rank 0 earns 12.5 an hour, so the 4.5-hour "Untimed" level is worth 56.25 before truncation
    // to 56. The wages and the rank names below must stay parallel, one of each per rank.
    PlayerData::currentRank = 0;
    PlayerData::rankWages = {12.5f, 15.0f, 17.25f, 20.0f, 25.0f, 30.0f};
    PlayerData::rankStrings = {"Rookie", "Helper", "Hand", "Operator", "Journeyperson", "Master"};

    host::Object* camObject = Make("Main Camera");
    camObject->transform().SetPosition(host::Vec3(0.0f, 0.0f, -10.0f));
    camera = camObject->AddComponent<host::Camera>();
    auto* cams = Make("Cameras")->AddComponent<CameraController>();
    cams->sceneCameras = {host::Ref<host::Camera>(camera)};

    canvas = MakeCanvas("MainUI");
    objectives = MakeRect("Objectives", canvas, host::Vec2(300.0f, 400.0f));
    timer = MakeWidget<TimeBarController>("Timer", canvas, host::Vec2(400.0f, 20.0f));
    levelNumber = MakeWidget<host::Text>("LevelNumber", canvas, host::Vec2(200.0f, 40.0f));
    jobValue = MakeWidget<host::Text>("JobValue", canvas, host::Vec2(200.0f, 40.0f));
    sticks = Disabled<host::TweenAlpha>(MakeRect("Sticks", canvas, host::Vec2(100.0f))->gameObject());

    faderImage = MakeWidget<host::RawImage>("Fader", canvas, host::Vec2(1280.0f, 720.0f));
    faderImage->gameObject().AddComponent<host::TweenAlpha>()->SetEnabled(false);
    fader = faderImage->gameObject().AddComponent<FaderPanel>();

    // Result panel.
    blocker = MakeWidget<host::Image>("Blocker", canvas, host::Vec2(1280.0f, 720.0f));
    // The blocker covers the whole 1280 × 720 canvas area, so it starts without catching pointer
    // hits; otherwise it could take them from the widgets it covers.
    blocker->raycastTarget = false;
    blockerTween = Disabled<host::TweenAlpha>(blocker->gameObject());
    auto* panel = MakeRect("WinPanel", canvas, host::Vec2(600.0f, 400.0f));
    winPanelTween = Disabled<host::TweenPosition>(panel->gameObject());
    title = PanelText("Title", panel);
    reason = PanelText("Reason", panel);
    hours = PanelText("Hours", panel);
    wages = PanelText("Wages", panel);
    earnings = PanelText("Earnings", panel);
    damage = PanelText("Damage", panel);
    total = PanelText("Total", panel);
    timeBonus = PanelText("TimeBonus", panel);
    next = MakeWidget<host::Button>("Next", panel, host::Vec2(100.0f, 40.0f));
    damageCheck = MakeWidget<host::Image>("DamageCheck", panel, host::Vec2(20.0f));
    timeCheck = MakeWidget<host::Image>("TimeCheck", panel, host::Vec2(20.0f));
    goodJob = MakeWidget<host::Image>("GoodJob", panel, host::Vec2(100.0f));
    checkSprite = MakeSprite();
    greatSprite = MakeSprite();
    badSprite = MakeSprite();
    plainCheck = MakeSprite();
    // The checkmarks start with a sprite other than checkSprite, so a test can tell whether the
    // controller really replaced it.
    damageCheck->sprite = plainCheck;
    timeCheck->sprite = plainCheck;
    // A scale of zero keeps both checkmarks invisible until something scales them up.
    damageCheck->transform().SetLocalScale(host::Vec3(0.0f));
    timeCheck->transform().SetLocalScale(host::Vec3(0.0f));

    // The fields are filled after the component is added but before the first tick, since the
    // controller's start step runs on that tick and needs these references.
    lc = Make("LevelController")->AddComponent<LevelController>();
    // The toggle starts off, so a row that shows a tick was switched on by the controller. The
    // text sits on a child, which is why tests read it with GetComponentInChildren.
    lc->objectiveToggleTemplate = Template(R"({"name": "Row", "components": [{"type": "RectTransform"},
        {"type": "Toggle", "fields": {"isOn": false}}],
        "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})");
    lc->dingUITemplate = Template(R"({"name": "Ding", "components": [{"type": "RectTransform"},
        {"type": "CostMarker", "fields": {"lifetime": 100}}]})");
    lc->bangUITemplate = Template(R"({"name": "Bang", "components": [{"type": "RectTransform"},
        {"type": "CostMarker", "fields": {"lifetime": 100}}],
        "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})");
    lc->crashUITemplate = Template(R"({"name": "Crash", "components": [{"type": "RectTransform"},
        {"type": "CostMarker", "fields": {"lifetime": 100}}],
        "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})");
    lc->objectiveParent = &objectives->transform();
    lc->mainUICanvas = canvas;
    lc->timer = timer;
    lc->controlSticksCanvasALpha = sticks;
    lc->fader = fader;
    lc->levelNumberText = levelNumber;
    lc->jobValueInGame = jobValue;
    lc->nextButton = next;
    lc->winPanelTween = winPanelTween;
    lc->blockerTween = blockerTween;
    lc->winPanelTitle = title;
    lc->resultReasonText = reason;
    lc->hoursText = hours;
    lc->wagesText = wages;
    lc->earningsText = earnings;
    lc->damageText = damage;
    lc->totalText = total;
    lc->timeBonusText = timeBonus;
    lc->timeBonusValue = 50;
    lc->checkmarkSprite = checkSprite;
    lc->damageBonusCheckmark = damageCheck;
    lc->timeBonusCheckmark = timeCheck;
    lc->goodJobImage = goodJob;
    lc->greatSprite = greatSprite;
    lc->badSprite = badSprite;
    // The loop runs over the addresses of the controller's fields and writes through them. Each
    // tween gets its own object under the panel, so enabling or moving one does not touch another.
    for (auto* t : {&lc->damageBonusAlphaTween, &lc->timeBonusAlphaTween, &lc->damageBonusCheckmarkAlphaTween,
                    &lc->timeBonusCheckmarkAlphaTween, &lc->goodJobImageAlphaTween})
      *t = Disabled<host::TweenAlpha>(*Make("AlphaTween", &panel->transform()));
    // The scale tweens get separate objects too, so none shares an object with an alpha tween.
    for (auto* t : {&lc->damageBonusScaleTween, &lc->timeBonusScaleTween, &lc->damageBonusCheckmarkTween,
                    &lc->timeBonusCheckmarkTween, &lc->goodJobImageTween})
      *t = Disabled<host::TweenScale>(*Make("ScaleTween", &panel->transform()));
  }

  // The body runs before the members are destroyed, so the store is uninstalled while prefsDir_
  // still exists. The resource root and player id are global and would otherwise carry over into
  // later tests.
  ~LevelTest() override {
    host::InstallPrefs(nullptr);
    host::Resources::SetRoot(previousRoot_);
    Tavrel::Lumbrix::CurrentLudrin::luid.clear();
  }

  // Adds the component and switches it off before any frame has run, so it does not play until
  // something enables it.
  template <class T>
  static T* Disabled(host::Object& o) {
    T* t = o.AddComponent<T>();
    t->SetEnabled(false);
    return t;
  }

  host::Text* PanelText(const char* name, host::Component* parent) {
    return MakeWidget<host::Text>(name, parent, host::Vec2(200.0f, 30.0f));
  }

  // A template built from JSON text into the asset scene (not live), as the resources hold them.
  host::Object* Template(const std::string& json) {
    // The checks are EXPECT and not ASSERT because a fatal assertion cannot be used in a function
    // that returns a value. After a failure the pointer is still returned and may be null.
    std::vector<host::ContentError> errors;
    host::Object* o = host::BuildTemplateFromText(json, "Prefabs/Test.json", rt().assetScene(), errors);
    EXPECT_TRUE(errors.empty()) << "template errors: " << errors.size();
    EXPECT_NE(o, nullptr);
    return o;
  }

  // Loads the catalogue level `level` from the fixture template `resource` (through levelOverride
  // when they differ) and runs the start step.
  void StartLevel(const std::string& resource, const std::string& level = "Level1") {
    // StartLevel("Untimed", "Level7") makes Level7 the current level and loads the Untimed
    // template. With equal names levelOverride is left untouched. Both values must be set before
    // the tick, which runs the start step.
    GlobalData::currentLevel() = level;
    if (resource != level) lc->levelOverride = resource;
    Tick();
  }

  // Ticks until done() or maxFrames; returns whether done() came true.
  bool TickUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    // The condition is tested before each tick, so one that already holds costs no frame. The
    // check after the loop covers the last tick: with maxFrames 400 there are up to 400 ticks and
    // 401 checks.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }

  // Ticks until the text changes maxFrames times or stops; records every distinct value it shows.
  std::vector<std::string> Record(host::Text* text, const std::function<bool()>& until, int maxFrames = 4000) {
    std::vector<std::string> shown;
    // A value is compared with the last entry alone, so a text going A, A, B, A is recorded as A,
    // B, A. The loop stops when until() holds or after maxFrames ticks.
    for (int i = 0; i < maxFrames && !until(); ++i) {
      if (shown.empty() || shown.back() != text->text) shown.push_back(text->text);
      Tick();
    }
    // The last tick may have changed the text after the loop recorded it. This line catches that
    // value, and it also guarantees at least one entry when until() holds from the start.
    if (shown.empty() || shown.back() != text->text) shown.push_back(text->text);
    return shown;
  }

  std::string Stored(const std::string& key) { return host::Prefs().GetString(key); }

  // The zone reports its load resting inside, as its trigger volume would after the load entered.
  static void SettleLoad(DropTarget& zone) {
    // Clearing first makes repeated calls harmless, since the colliders would otherwise be listed
    // twice. The zone must have a neededObject, which is dereferenced without a check. All its
    // colliders are added, so the whole load counts as inside.
    zone.collisions.clear();
    for (const auto& c : zone.neededObject->colliders) zone.collisions.push_back(c);
  }

  // The order matches lc->targets, so Zones()[2] belongs to the row lc->targetToggles[2]. The
  // result is a copy of the list as it is now; call it after StartLevel, because before that there
  // are no zones to return.
  std::vector<DropTarget*> Zones() {
    std::vector<DropTarget*> out;
    for (const auto& z : lc->targets) out.push_back(z.get());
    return out;
  }

  // As a member it outlives the destructor's body, so the folder is still there when the store
  // using it is uninstalled.
  jibtest::PrefsFixture prefsDir_;
  fs::path previousRoot_;
  host::Camera* camera;
  host::Canvas* canvas;
  host::RectTransform* objectives;
  TimeBarController* timer;
  host::Text* levelNumber;
  host::Text* jobValue;
  host::TweenAlpha* sticks;
  host::RawImage* faderImage;
  FaderPanel* fader;
  host::Image* blocker;
  host::TweenAlpha* blockerTween;
  host::TweenPosition* winPanelTween;
  host::Text* title;
  host::Text* reason;
  host::Text* hours;
  host::Text* wages;
  host::Text* earnings;
  host::Text* damage;
  host::Text* total;
  host::Text* timeBonus;
  host::Button* next;
  host::Image* damageCheck;
  host::Image* timeCheck;
  host::Image* goodJob;
  // Four sprites that compare unequal, so a test can tell which one the controller put on an
  // image.
  host::Sprite checkSprite, greatSprite, badSprite, plainCheck;
  LevelController* lc;
};

}  // namespace leveltest
