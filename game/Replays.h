#pragma once
// Replays as the play scene meets them. The application records every level played and keeps
// the last replay of each (ReplayShelf, installed by the app); the result panel offers it
// (ReplayControls), and a level being watched plays out as it was played but stores nothing:
// no pay, no progress, no badges, no settings.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class ReplayShelf {
 public:
  virtual ~ReplayShelf() = default;
  // The level has a replay to watch.
  virtual bool Has(const std::string& level) const = 0;
  // Arms the level's last replay for the next load of the play scene; false (logged) when it
  // cannot be read.
  virtual bool Watch(const std::string& level) = 0;
  // The play scene shows a replay (from its load to the next scene's).
  virtual bool watching() const = 0;
  // The replay's input is still being played (the player's is kept out meanwhile).
  virtual bool playingBack() const = 0;
};

namespace Replays {
// The application's shelf, or none (tests, tools): then nothing is offered.
void Install(ReplayShelf* shelf);
ReplayShelf* shelf();
// A replay is being watched in the play scene.
bool Watching();
}  // namespace Replays

// On the play screen: the result panel's "Watch replay" button, shown when the level has a
// replay, and the bar shown while one is watched, whose button leaves it for the main menu.
// While the replay plays, the player's taps reach only the bar.
class ReplayControls : public host::Component {
  HOST_COMPONENT(ReplayControls)
 public:
  static void Describe(host::TypeBuilder<ReplayControls>& t);

  host::Ref<host::Button> watchButton;  // on the result panel
  host::Ref<host::Text> watchLabel;     // "WatchReplay" in the text table
  host::Ref<host::Object> bar;          // shown while a replay is watched
  host::Ref<host::Text> barLabel;       // "WatchingReplay"
  host::Ref<host::Text> stopLabel;      // "StopReplay"

  void WatchReplay_OnClick();
  void StopReplay_OnClick();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool scoped_ = false;  // the event system's pointers are limited to the bar
};
