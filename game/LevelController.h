#pragma once
// LevelController: runs one level of the play scene from load to result. At start it loads the
// level (a scene object tagged "Level", or the template "Levels/<name>"), numbers the level's
// delivery zones into an objective list with one check-box row each and arms the level timer.
// Each frame it checks whether every zone is complete (win, possibly through the rank-up panel)
// or the clock has run out (lose). Zones and scenery find it on the scene object named
// "LevelController" and report to it: zone state through UpdateObjective, damage through
// HitScenery / KnockSomethingToGround / DamageGrabbable, a load lost out of bounds through
// LostGrabbable.
//
// Life: idle (running false) → running (after Start) → ended: the level's outcome is decided once
// (LevelOutcome), a delivered level's progress is stored at once (ProgressRecorder), and the win or
// lose routine shows it on the result panel (ResultPanelPresenter); running stays false for the
// rest of the scene. A level that completes in the frame its clock runs out is won.
//
// Money fields are whole dollars; waits of the routines are seconds of scaled time.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"  // Toggle holds a Ref to its group
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenPosition.h"
#include "engine/anim/TweenScale.h"
#include "game/DamageLedger.h"
#include "game/FaderPanel.h"
#include "game/HoldTimerUI.h"
#include "game/LevelData.h"
#include "game/LevelOutcome.h"
#include "game/RankUpController.h"
#include "game/TimeBarController.h"

class DropTarget;
class ZPOOpportunitiesBoxController;

class LevelController : public host::Component {
  HOST_COMPONENT(LevelController)
 public:
  static void Describe(host::TypeBuilder<LevelController>& t);

  // ---- scene ----
  host::Ref<host::Object> objectiveToggleTemplate;  // a Toggle on its root, a Text below
  host::Ref<host::Transform> objectiveParent;
  host::Ref<host::Canvas> mainUICanvas;  // parent of the completion and cost markers
  host::Ref<TimeBarController> timer;
  host::Ref<host::TweenAlpha> controlSticksCanvasALpha;
  host::Ref<RankUpController> rankUpUI;
  host::Ref<FaderPanel> fader;
  host::Ref<host::Object> dingUITemplate;   // marker where a zone was completed
  host::Ref<host::Object> bangUITemplate;   // cost marker of a hit; its first child has a Text
  host::Ref<host::Object> crashUITemplate;  // cost marker of a knock to the ground
  host::Ref<host::Text> levelNumberText;
  host::Ref<host::Text> jobValueInGame;
  host::Ref<host::Button> nextButton;
  // The opportunities box's component is not bound by content yet; the next button's handler
  // uses it when it exists.
  host::Ref<ZPOOpportunitiesBoxController> zpoPopup;
  host::Ref<HoldTimerUI> zoneTimer_1;
  host::Ref<HoldTimerUI> zoneTimer_2;
  std::string levelOverride;  // not empty: the level to load instead of GlobalData::currentLevel

  // ---- result panel ----
  host::Ref<host::TweenPosition> winPanelTween;
  host::Ref<host::TweenAlpha> blockerTween;  // on a full-screen image that blocks the play scene
  host::Ref<host::Text> winPanelTitle;
  host::Ref<host::Text> resultReasonText;  // under the title: why a job was not won
  host::Ref<host::Text> hoursText;
  host::Ref<host::Text> wagesText;
  host::Ref<host::Text> earningsText;
  host::Ref<host::Text> damageText;
  host::Ref<host::Text> totalText;
  host::Ref<host::Text> timeBonusText;
  int timeBonusValue = 0;  // dollars paid for finishing within the bonus window
  host::Ref<host::TweenScale> timeBonusScaleTween;
  host::Ref<host::TweenAlpha> timeBonusAlphaTween;
  host::Ref<host::TweenScale> damageBonusScaleTween;
  host::Ref<host::TweenAlpha> damageBonusAlphaTween;
  host::Sprite checkmarkSprite;
  host::Ref<host::Image> timeBonusCheckmark;
  host::Ref<host::TweenScale> timeBonusCheckmarkTween;
  host::Ref<host::TweenAlpha> timeBonusCheckmarkAlphaTween;
  host::Ref<host::Image> damageBonusCheckmark;
  host::Ref<host::TweenScale> damageBonusCheckmarkTween;
  host::Ref<host::TweenAlpha> damageBonusCheckmarkAlphaTween;
  host::Ref<host::Image> goodJobImage;
  host::Sprite greatSprite;
  host::Sprite badSprite;
  host::Ref<host::TweenScale> goodJobImageTween;
  host::Ref<host::TweenAlpha> goodJobImageAlphaTween;
  // The damage ledger: one row per thing hit, made from the template (texts "What", "Count" and
  // "Cost" below its root) under the scroll view's content.
  host::Ref<host::Object> damageLedgerRowTemplate;
  host::Ref<host::ScrollRect> damageLedgerScroll;
  host::Ref<host::Text> damageLedgerEmptyText;  // shown when nothing was damaged

  // ---- state ----
  host::Ref<LevelData> levelData;
  float levelHours = 0.0f;
  std::vector<host::Ref<DropTarget>> targets;  // objective order; targets[i]->index == i
  std::vector<host::Ref<host::Toggle>> targetToggles;  // targetToggles[i] is the row of targets[i]
  bool levelCompleted = false;
  bool running = false;
  int levelValue = 0;    // the level's pay, computed by the win routine
  int currentValue = 0;  // the level's balance
  int damageDone = 0;    // total cost of damage so far
  DamageLedger damageLedger;  // each booking of damageDone with what it hit
  bool causedDamage = false;
  bool usedZoneTimer_1 = false;  // the first zone has claimed zoneTimer_1
  bool loseStarted = false;      // one lose sequence per level
  bool winStarted = false;       // one win sequence per level

  // How the level ended; none while it is being played.
  const LevelOutcome* outcome() const { return outcome_ ? &*outcome_ : nullptr; }

  // ---- level and objectives ----
  // Loads the level and builds the objective list. A level that cannot be played (no template,
  // no LevelData on its root, a zone without its load) logs an error naming the level and returns
  // to "MainMenu" behind the fader; it returns false then.
  bool LoadLevel();
  // Adds the objective row of zone _t (whose index is already set).
  void GenerateObjectiveUI(DropTarget& _t);
  // Marks every zone complete (developer shortcut on W).
  void WinNow();
  // The zones' report: completed starts the row's completion (marker at the zone's world
  // position, tick a second later), not completed clears the row's tick.
  void UpdateObjective(int targetIndex, host::Vec3 position, bool completed);

  // ---- damage ----
  // Costs in whole dollars, positive; each books the cost and shows a cost marker.
  void HitScenery(host::Object* go, int value);
  void KnockSomethingToGround(host::Object* go, int value);
  void DamageGrabbable(host::Transform* _transform, int value);
  // A load not held has left the level's bounds: loses the level unless it is complete, ignores
  // its bounds or has already been lost.
  void LostGrabbable();

  // ---- result ----
  // The routines that show the outcome on the result panel; a level not yet ended counts as
  // delivered when WinLevel is asked for.
  host::Routine WinLevel();
  host::Routine LoseLevel();
  // Badge flags and platform data events from the stored progress.
  void SetBadgesAndData();
  // SetBadgesAndData once for a won level; every way out of its result panel calls it (the menu,
  // replay and next buttons, the opportunities box's continue control). Nothing for a level not
  // won.
  void ReportWonLevel();
  // Bound to the rank-up panel's next control: starts the win routine of the level whose rank-up
  // the panel shows. The panel shown by the developer key alone leads to nothing.
  void ReturnFromRankUp();
  // The result panel's buttons. Each puts time back to normal first (the level may have been
  // paused), darkens the screen and changes scene half a second later; leaving a won level's
  // panel first turns its stored progress into badge flags and data events.
  void MenuButton_OnClick();
  void ReplayButton_OnClick();
  // To the main menu, whichever level this is (a watched replay's way out).
  void LeaveForMenu();
  // After a level whose display name has a "5" or a "10" in it, shows the opportunities box
  // instead (its own control goes on).
  void NextButton_OnClick();
  // Starts the win routine once per level.
  void StartWinLevel();

  void Start() override;
  void Update() override;

 private:
  host::Routine completeObj(int index, host::Vec3 position);
  host::Routine breakObj(int index);
  // Instantiates a cost marker under the main canvas at the screen point of worldPos.
  void ShowCostMarker(const host::Ref<host::Object>& markerTemplate, host::Vec3 worldPos, int value);
  void BookDamage(int value);
  // Darkens, then loads `scene` 0.5 s later ("EndScene" instead after the last level when
  // endAfterLastLevel).
  void LeaveTo(const std::string& scene, bool endAfterLastLevel);
  // Logs why the level cannot be played and returns to the menu behind the fader.
  void AbandonLevel(const std::string& levelName, const std::string& reason);
  // Decides the outcome (once) and stores a delivered level's progress.
  void EndLevel(LevelEnd end);
  void StartLose(LevelEnd end);

  std::optional<LevelOutcome> outcome_;
  bool awaitingRankUp_ = false;  // a won level waits for the rank-up panel's next control
  bool badgesSent_ = false;      // ReportWonLevel has sent this level's badges and data
  int shownDamage_ = -1;         // the damage jobValueInGame's text was last built for
  const host::Text* shownDamageIn_ = nullptr;  // and the label it went to (identity only)
};
