/*
 * Connects the play screen to the one installed replay shelf. ReplayControls polls the shelf every
 * frame and adjusts the watch button, the bar and the pointer scope to match, so the shelf has no
 * need to notify it. Watching takes two steps: the shelf arms the replay, then the level
 * controller loads the play scene again.
 */
#include "game/Replays.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTexts.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"

HOST_DEFINE_TYPE(ReplayControls, "ReplayControls")

namespace {
// Not owned: the installer must keep the shelf alive, or call Install(nullptr) before destroying
// it.
ReplayShelf* gShelf = nullptr;
}  // namespace

namespace Replays {
void Install(ReplayShelf* shelf) { gShelf = shelf; }
ReplayShelf* shelf() { return gShelf; }
bool Watching() { return gShelf && gShelf->watching(); }
}  // namespace Replays

void ReplayControls::Describe(host::TypeBuilder<ReplayControls>& t) {
  t.Field("watchButton", &ReplayControls::watchButton)
      .Field("watchLabel", &ReplayControls::watchLabel)
      .Field("bar", &ReplayControls::bar)
      .Field("barLabel", &ReplayControls::barLabel)
      .Field("stopLabel", &ReplayControls::stopLabel)
      .Message("WatchReplay_OnClick", &ReplayControls::WatchReplay_OnClick)
      .Message("StopReplay_OnClick", &ReplayControls::StopReplay_OnClick);
}

void ReplayControls::Start() {
  GameTexts texts;
  texts.Load();
  // A key with no text in the table leaves the label as the scene set it.
  for (const auto& [label, key] : {std::pair{&watchLabel, "WatchReplay"}, {&barLabel, "WatchingReplay"}, {&stopLabel, "StopReplay"}})
    if (host::Text* text = label->get())
      if (std::string shown = texts.Get(key); !shown.empty()) text->text = std::move(shown);
  // Settles the button and the bar now instead of waiting for the first regular Update.
  Update();
}

void ReplayControls::Update() {
  const ReplayShelf* shelf = Replays::shelf();
  // Written when the level ends, so it may come while the panel is already up.
  if (host::Button* button = watchButton.get()) {
    // The button stays hidden during playback and can come back once the replay has played out.
    const bool offered = shelf && !shelf->playingBack() && shelf->Has(GlobalData::currentLevel());
    if (button->gameObject().activeSelf() != offered) button->gameObject().SetActive(offered);
  }
  const bool watching = shelf && shelf->watching();
  if (host::Object* b = bar.get(); b && b->activeSelf() != watching) b->SetActive(watching);
  // Once the replay has played out the result panel is the player's again.
  const bool scope = watching && shelf->playingBack() && bar;
  // The scope is touched only when it changes. Without a bar it is not limited, since there would
  // be nothing left to tap.
  if (scope != scoped_) {
    scoped_ = scope;
    host::EventSystem::Current().SetPointerScope(scope ? bar.get() : nullptr);
  }
}

void ReplayControls::OnDestroy() {
  // Lifts the limit only if this component set it, and only while a runtime still exists.
  if (scoped_ && host::Runtime::Current()) host::EventSystem::Current().SetPointerScope(nullptr);
  scoped_ = false;
}

void ReplayControls::WatchReplay_OnClick() {
  ReplayShelf* shelf = Replays::shelf();
  LevelController* level = host::RT().FindObjectOfType<LevelController>();
  // Watch comes last because it arms the replay: without a level controller to reload the scene,
  // nothing may be armed.
  if (!shelf || !level || !shelf->Watch(GlobalData::currentLevel())) {
    host::log::Warning("ReplayControls: no replay of {} to watch", GlobalData::currentLevel());
    return;
  }
  level->ReplayButton_OnClick();  // the play scene again, darkened on the way
}

void ReplayControls::StopReplay_OnClick() {
  if (LevelController* level = host::RT().FindObjectOfType<LevelController>()) level->LeaveForMenu();
}
