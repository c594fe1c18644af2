#pragma once
// ZPOOpportunitiesBoxController: the opportunities box of the play scene, shown over the result
// panel after some levels before the next one starts. It slides in with a position tween over a
// darkening background, and its own continue control goes on to the next level.
//
// Use from the play scene:
//   ShowBox()    slide the box in (tweenPos forward) and show DarkBg;
//   HideBox()    slide it out (tweenPos in reverse) and hide DarkBg;
//   NextLevel()  bound to the box's continue control: time runs again, a won level's badges and
//                data go out (once, as from the result panel's buttons), the level controller's
//                fader darkens over 0.4 seconds, GlobalData::currentLevel becomes
//                GlobalData::nextMap, and 0.5 seconds later "EndScene" loads after the last level
//                (the level controller's levelData.lastlevel) or "PlayLevel" otherwise.
// The box stays where it is between calls; showing() tells whether it was last shown.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/anim/TweenPosition.h"

class LevelController;

class ZPOOpportunitiesBoxController : public host::Component {
  HOST_COMPONENT(ZPOOpportunitiesBoxController)
 public:
  static void Describe(host::TypeBuilder<ZPOOpportunitiesBoxController>& t);

  // ---- scene ----
  host::Ref<host::TweenPosition> tweenPos;      // none: the one on this object, taken at start
  host::Ref<LevelController> levelController;   // none: FindLevelController()
  host::Ref<host::Object> DarkBg;               // darkens the screen behind the box

  void ShowBox();
  void HideBox();
  void NextLevel();
  bool showing() const { return showing_; }

  void Start() override;

 private:
  void TakeParts();
  bool showing_ = false;
};
