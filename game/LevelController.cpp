/*
 * Runs one play of a level, from loading it to leaving for the next scene. Start loads the level
 * and lists its zones and objective rows; Update then watches the zones and the clock until one of
 * them ends the play. EndLevel fixes the result once in outcome_, and the win and lose routines,
 * the rank-up detour and the badge report all read it from there. The running flag gates Update,
 * while outcome_ guards against pricing the level a second time. The buttons leave through
 * LeaveTo, which sends a won level's badges before the scene changes.
 */
#include "game/LevelController.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "game/CameraController.h"
#include "game/DropTarget.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/Money.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "game/ProgressRecorder.h"
#include "game/Replays.h"
#include "game/ResultPanelPresenter.h"
#include "game/SceneNames.h"
#include "game/Task.h"
#include "game/menu/ZPOOpportunitiesBoxController.h"

HOST_DEFINE_TYPE(LevelController, "LevelController")

namespace {
constexpr float kRowSpacing = 100.0f;  // canvas units between two objective rows
}  // namespace

void LevelController::Describe(host::TypeBuilder<LevelController>& t) {
  t.Field("objectiveToggleTemplate", &LevelController::objectiveToggleTemplate)
      .Field("objectiveParent", &LevelController::objectiveParent)
      .Field("mainUICanvas", &LevelController::mainUICanvas)
      .Field("timer", &LevelController::timer)
      .Field("controlSticksCanvasALpha", &LevelController::controlSticksCanvasALpha)
      .Field("rankUpUI", &LevelController::rankUpUI)
      .Field("fader", &LevelController::fader)
      .Field("dingUITemplate", &LevelController::dingUITemplate)
      .Field("bangUITemplate", &LevelController::bangUITemplate)
      .Field("crashUITemplate", &LevelController::crashUITemplate)
      .Field("levelNumberText", &LevelController::levelNumberText)
      .Field("jobValueInGame", &LevelController::jobValueInGame)
      .Field("nextButton", &LevelController::nextButton)
      .Field("zoneTimer_1", &LevelController::zoneTimer_1)
      .Field("zoneTimer_2", &LevelController::zoneTimer_2)
      .Field("levelOverride", &LevelController::levelOverride)
      .Field("winPanelTween", &LevelController::winPanelTween)
      .Field("blockerTween", &LevelController::blockerTween)
      .Field("winPanelTitle", &LevelController::winPanelTitle)
      .Field("resultReasonText", &LevelController::resultReasonText)
      .Field("hoursText", &LevelController::hoursText)
      .Field("wagesText", &LevelController::wagesText)
      .Field("earningsText", &LevelController::earningsText)
      .Field("damageText", &LevelController::damageText)
      .Field("totalText", &LevelController::totalText)
      .Field("timeBonusText", &LevelController::timeBonusText)
      .Field("timeBonusValue", &LevelController::timeBonusValue)
      .Field("timeBonusScaleTween", &LevelController::timeBonusScaleTween)
      .Field("timeBonusAlphaTween", &LevelController::timeBonusAlphaTween)
      .Field("damageBonusScaleTween", &LevelController::damageBonusScaleTween)
      .Field("damageBonusAlphaTween", &LevelController::damageBonusAlphaTween)
      .Field("checkmarkSprite", &LevelController::checkmarkSprite)
      .Field("timeBonusCheckmark", &LevelController::timeBonusCheckmark)
      .Field("timeBonusCheckmarkTween", &LevelController::timeBonusCheckmarkTween)
      .Field("timeBonusCheckmarkAlphaTween", &LevelController::timeBonusCheckmarkAlphaTween)
      .Field("damageBonusCheckmark", &LevelController::damageBonusCheckmark)
      .Field("damageBonusCheckmarkTween", &LevelController::damageBonusCheckmarkTween)
      .Field("damageBonusCheckmarkAlphaTween", &LevelController::damageBonusCheckmarkAlphaTween)
      .Field("goodJobImage", &LevelController::goodJobImage)
      .Field("greatSprite", &LevelController::greatSprite)
      .Field("badSprite", &LevelController::badSprite)
      .Field("goodJobImageTween", &LevelController::goodJobImageTween)
      .Field("goodJobImageAlphaTween", &LevelController::goodJobImageAlphaTween)
      .Field("damageLedgerRowTemplate", &LevelController::damageLedgerRowTemplate)
      .Field("damageLedgerScroll", &LevelController::damageLedgerScroll)
      .Field("damageLedgerEmptyText", &LevelController::damageLedgerEmptyText)
      .Field("zpoPopup", &LevelController::zpoPopup)
      .Field("levelData", &LevelController::levelData)
      .Field("levelHours", &LevelController::levelHours)
      .Field("targets", &LevelController::targets)
      .Field("targetToggles", &LevelController::targetToggles)
      .Field("levelCompleted", &LevelController::levelCompleted)
      .Field("running", &LevelController::running)
      .Field("levelValue", &LevelController::levelValue)
      .Field("currentValue", &LevelController::currentValue)
      .Field("damageDone", &LevelController::damageDone)
      .Field("causedDamage", &LevelController::causedDamage)
      .Field("usedZoneTimer_1", &LevelController::usedZoneTimer_1)
      .Message("WinNow", &LevelController::WinNow)
      .Message("LostGrabbable", &LevelController::LostGrabbable)
      .Message("SetBadgesAndData", &LevelController::SetBadgesAndData)
      .Message("ReturnFromRankUp", &LevelController::ReturnFromRankUp)
      .Message("MenuButton_OnClick", &LevelController::MenuButton_OnClick)
      .Message("ReplayButton_OnClick", &LevelController::ReplayButton_OnClick)
      .Message("NextButton_OnClick", &LevelController::NextButton_OnClick);
}

void LevelController::Start() {
  if (fader) {
    fader->SetToBlack();
    // The callback holds its own reference to the fader rather than this controller, and checks it
    // when the half second is over, since the scene may have changed by then.
    host::Ref<FaderPanel> f = fader;
    Task::DeferredCall(0.5f, [f] {
      if (f) f->FadeIn(0.5f);
    });
  }
  if (!LoadLevel()) return;  // on its way back to the menu
  running = true;
  currentValue = levelValue;
}

bool LevelController::LoadLevel() {
  host::Runtime* rt = host::Runtime::Current();
  HOST_ASSERT(rt, "LevelController runs inside a runtime");

  host::Object* level = rt->FindWithTag("Level");
  // An object tagged "Level" already in the scene comes first, then levelOverride, then the level
  // chosen in GlobalData. Only when there is no tagged object is a template loaded.
  std::string levelName = level ? level->name : (levelOverride.empty() ? GlobalData::currentLevel() : levelOverride);
  if (!level) {
    host::Object* tmpl = host::Resources::LoadTemplate("Levels/" + levelName);
    if (!tmpl) {
      AbandonLevel(levelName, "there is no resource \"Levels/" + levelName + "\"");
      return false;
    }
    level = rt->Instantiate(*tmpl);
  }

  LevelData* data = level->GetComponent<LevelData>();
  if (!data) {
    AbandonLevel(levelName, "its root object has no LevelData");
    return false;
  }
  levelData = data;
  levelHours = data->jobHours;

  const std::vector<host::Object*> zoneObjects = rt->FindGameObjectsWithTag("Target");
  if (levelNumberText) levelNumberText->text = data->levelName;

  targets.clear();
  for (host::Object* o : zoneObjects) {
    DropTarget* zone = o->GetComponent<DropTarget>();
    if (!zone) {
      host::log::Warning("Object \"{}\" is tagged \"Target\" but has no DropTarget; it is not an objective", o->name);
      continue;
    }
    // One zone without its object gives up the whole level, whereas a tagged object without a
    // DropTarget is merely skipped.
    if (!zone->neededObject) {
      AbandonLevel(levelName, "its zone \"" + o->name + "\" has no neededObject");
      return false;
    }
    // The size before adding is the zone's own place, so the first gets 0 and skipped objects use
    // up no number. UpdateObjective finds the zone's row by this index, so targets and
    // targetToggles must grow together.
    zone->index = static_cast<int>(targets.size());
    targets.emplace_back(zone);
    GenerateObjectiveUI(*zone);
  }

  if (timer) timer->SetTimer(data->maxTime, data->bonusTimeCutoff);
  if (data->timed) {
    if (timer) {
      timer->ShowTimer();
      timer->StartTimerFillUp();
    }
  } else {
    if (timer) timer->HideTimer();
    // The time goal of an untimed level is met as it loads; the key names the catalogue level
    // even when levelOverride chose what was loaded.
    host::Prefs().SetString(ProgressKeys::Time(GlobalData::currentLevel()), "complete");
  }
  return true;
}

void LevelController::AbandonLevel(const std::string& levelName, const std::string& reason) {
  host::log::Error("Cannot play level \"{}\": {}; returning to the main menu", levelName, reason);
  running = false;
  // Start() has already darkened the screen, so the menu loads behind the black fader.
  if (fader) fader->SetToBlack();
  if (host::Runtime* rt = host::Runtime::Current()) rt->LoadScene(SceneNames::kMainMenu);
}

// Adds exactly one entry to targetToggles whatever happens, null when there is no template or no
// Toggle, because a missing entry would shift the rows of all later zones.
void LevelController::GenerateObjectiveUI(DropTarget& _t) {
  if (!objectiveToggleTemplate) {
    host::log::Error("LevelController has no objectiveToggleTemplate: no row for objective {}", _t.index);
    targetToggles.emplace_back(nullptr);  // keeps rows aligned with targets
    return;
  }
  host::Object* row = host::Runtime::Current()->Instantiate(*objectiveToggleTemplate, objectiveParent.get());
  row->transform().SetLocalScale(host::Vec3(1.0f, 1.0f, 1.0f));
  // Rows are stacked downwards by index: objective 0 sits at y 0, objective 2 at -200.
  row->transform().SetLocalPosition(host::Vec3(0.0f, -kRowSpacing * static_cast<float>(_t.index), 0.0f));
  if (host::Text* label = row->GetComponentInChildren<host::Text>(true)) label->text = _t.objectiveText;
  host::Toggle* toggle = row->GetComponent<host::Toggle>();
  if (!toggle) host::log::Error("The objective row template has no Toggle on its root");
  targetToggles.emplace_back(toggle);
}

void LevelController::Update() {
  if (!running) return;
  // With outcome_ already set the zones and the clock no longer matter; stopping here keeps a
  // level that was lost from being completed in the same frame.
  if (outcome_) {  // lost already (a load left the site) in this frame's physics steps
    running = false;
    return;
  }
  // Comes before the zone check so that the key ends the level in this same Update.
  if (DeveloperMode() && host::Input::GetKeyUp(host::Key::W)) WinNow();

  // Assumes completion until a zone says otherwise. A level with no zones, or whose references
  // have all gone null, therefore counts as completed on its first Update.
  levelCompleted = true;
  for (const host::Ref<DropTarget>& zone : targets)
    if (zone && !zone->completed) levelCompleted = false;

  // Rebuilt when the damage (or the label) changes, not every frame.
  if (host::Text* label = jobValueInGame.get(); label && (damageDone != shownDamage_ || label != shownDamageIn_)) {
    label->text = "Damage Caused\n" + Money::FormatC0(damageDone);
    shownDamage_ = damageDone;
    shownDamageIn_ = label;
  }

  if (levelCompleted) {
    // Cleared first, so the completion branch runs once; from here on the rank-up panel or the win
    // routine carries the level forward.
    running = false;
    if (timer) timer->PauseTimeDontChangeScale();
    host::log::Info("{}", levelData->levelName);
    // Must come before the next test, which reads outcome_; EndLevel leaves it set on every path.
    EndLevel(LevelEnd::AllZonesComplete);
    // A replay skips the rank-up panel and goes straight to the win routine, even where the
    // original play raised the rank.
    if (outcome_->ranksUp && !Replays::Watching()) {
      if (rankUpUI) {
        awaitingRankUp_ = true;
        rankUpUI->ShowRankUpPanel();  // the win routine starts from ReturnFromRankUp
      } else {
        host::log::Warning("LevelController has no rankUpUI: the rank rose without its panel");
        StartWinLevel();
      }
    } else {
      PlayerData::rankedUp = false;
      StartWinLevel();
    }
    return;  // a level completed as its clock runs out is won
  }

  if (levelData->timed && timer && timer->remainingGameTime <= 0.0f) {
    StartLose(LevelEnd::ClockRanOut);
    running = false;
  }
}

// Gathers the level's figures into a LevelEndState, has DecideLevelOutcome judge them and, outside
// a replay, records the result. The first call decides: if the clock has already ended the level,
// a later call with AllZonesComplete returns at once and neither changes the outcome nor records
// it again.
void LevelController::EndLevel(LevelEnd end) {
  if (outcome_) return;
  LevelEndState state;
  state.end = end;
  state.jobHours = levelHours;
  state.rankWages = PlayerData::rankWages;
  state.rank = PlayerData::currentRank;
  // A rank outside the table is only logged; the level still ends and is still judged.
  if (state.rank < 0 || state.rank >= PlayerData::kRanks)
    host::log::Error("Rank {} is outside the rank table; the wage counts as 0", state.rank);
  state.damageDone = damageDone;
  state.causedDamage = causedDamage;
  state.timeBonusValue = timeBonusValue;
  // Without level data or a timer, the fields set in these two blocks keep the defaults of
  // LevelEndState.
  if (levelData) {
    state.rankUpOnCompletion = levelData->rankUpOnCompletion;
    state.alreadyRanked = host::Prefs().GetString(ProgressKeys::Ranked(levelData->realName)) == "TRUE";
    state.timed = levelData->timed;
  }
  if (timer) {
    state.remainingGameTime = timer->remainingGameTime;
    state.bonusTimeCutoff = timer->bonusTimeCutoff;
  }
  outcome_ = DecideLevelOutcome(state);
  host::log::Info("Level {} ended: {} ({}), pay {}, damage {}, balance {}", GlobalData::currentLevel(),
                  ToString(outcome_->result), ToString(outcome_->reason), outcome_->pay, outcome_->damage,
                  outcome_->balance);
  // A replay shows the level as it went; the play it shows has already been paid and stored.
  if (Replays::Watching()) return;
  ProgressRecorder::RecordDelivery(*outcome_, GlobalData::currentLevel(),
                                   levelData ? levelData->realName : std::string());
}

// Only marks the zones. The level ends when Update next checks them, so the win takes the same
// path as a played one, and nothing follows while running is false.
void LevelController::WinNow() {
  for (const host::Ref<DropTarget>& zone : targets)
    if (zone) zone->completed = true;
}

void LevelController::UpdateObjective(int targetIndex, host::Vec3 position, bool completed) {
  // The check is made against the rows, since both routines index targetToggles without checking
  // again.
  if (targetIndex < 0 || targetIndex >= static_cast<int>(targetToggles.size())) {
    host::log::Error("UpdateObjective: no objective {} (the level has {})", targetIndex, targetToggles.size());
    return;
  }
  if (completed) {
    StartRoutine(completeObj(targetIndex, position));
    return;
  }
  // An unfilled zone reports every frame; only a ticked objective has anything to undo.
  const host::Toggle* toggle = targetToggles[static_cast<std::size_t>(targetIndex)].get();
  if (toggle && toggle->isOn()) StartRoutine(breakObj(targetIndex));
}

host::Routine LevelController::completeObj(int index, host::Vec3 position) {
  if (dingUITemplate && mainUICanvas) {
    host::Object* ding = host::Runtime::Current()->Instantiate(*dingUITemplate, &mainUICanvas->transform());
    ding->transform().SetAsFirstSibling();
    if (host::Camera* cam = CameraController::currentCam.get()) {
      // Turns the zone's place in the world into a screen position; the depth is dropped and z set
      // to 0. Without a current camera the ding stays where its template puts it.
      const host::Vec3 screen = cam->WorldToScreenPoint(position);
      ding->transform().SetPosition(host::Vec3(screen.x, screen.y, 0.0f));
    }
  }
  // The tick follows the ding by a second. The toggle is looked up only after the wait, because
  // the row may have gone in the meantime.
  co_yield host::WaitForSeconds(1.0f);
  if (host::Toggle* toggle = targetToggles[static_cast<std::size_t>(index)].get()) toggle->SetIsOn(true);
  co_yield host::NextFrame();
}

host::Routine LevelController::breakObj(int index) {
  if (host::Toggle* toggle = targetToggles[static_cast<std::size_t>(index)].get()) toggle->SetIsOn(false);
  co_yield host::NextFrame();
}

void LevelController::ReturnFromRankUp() {
  if (!awaitingRankUp_) {
    // The developer key shows the panel over a level still in play (or already priced): its next
    // control must not pay for a job that was not done.
    host::log::Warning("LevelController: no finished level waits for the rank-up panel; ReturnFromRankUp ignored");
    return;
  }
  // Cleared before the win starts, so a second message from the panel is ignored instead of
  // starting a second win routine.
  awaitingRankUp_ = false;
  StartWinLevel();
}

// Not a coroutine itself, as it has no co_yield: EndLevel runs as soon as this is called, and only
// the presenter's routine is spread over frames. The EndLevel call guarantees that outcome_ holds
// a value before it is dereferenced; after Update has priced the level it does nothing.
host::Routine LevelController::WinLevel() {
  EndLevel(LevelEnd::AllZonesComplete);
  return ResultPanelPresenter::Win(*this, *outcome_);
}

// Works like WinLevel, but passes ClockRanOut, which counts only if no outcome is set yet. A loss
// decided earlier for another reason keeps that reason.
host::Routine LevelController::LoseLevel() {
  EndLevel(LevelEnd::ClockRanOut);
  loseStarted = true;
  return ResultPanelPresenter::Lose(*this, *outcome_);
}

// The badges are given before the sending, so that the ones just earned can go out with it.
void LevelController::SetBadgesAndData() {
  ProgressRecorder::GiveEarnedBadges();
  ProgressRecorder::SendBadgesAndData();
}

// Reports at most once, and only for a won level that is not a replay. The flag is raised before
// the work, so pressing several leave buttons during the fade sends nothing twice.
void LevelController::ReportWonLevel() {
  if (!outcome_ || !outcome_->won() || badgesSent_ || Replays::Watching()) return;
  badgesSent_ = true;
  SetBadgesAndData();
}

// The shared way out: fade, normal time scale, badge report, then the scene load. The load waits
// 0.5 s so that the 0.4 s fade is over by then.
void LevelController::LeaveTo(const std::string& scene, bool endAfterLastLevel) {
  if (fader) fader->FadeToBlack(0.4f);
  host::Time::SetTimeScale(1.0f);
  ReportWonLevel();
  // The end scene replaces the requested one only when the caller allows it and the level data
  // marks the last level; without level data the requested scene stands.
  const std::string target =
      endAfterLastLevel && levelData && levelData->lastlevel ? std::string(SceneNames::kEndScene) : scene;
  // The name is captured by value and nothing of the controller is used, so the load does not
  // depend on this object still existing.
  Task::DeferredCall(0.5f, [target] {
    if (host::Runtime* rt = host::Runtime::Current()) rt->LoadScene(target);
  });
}

void LevelController::MenuButton_OnClick() { LeaveTo(SceneNames::kMainMenu, true); }

// Unlike the menu button, this goes to the main menu even after the last level.
void LevelController::LeaveForMenu() { LeaveTo(SceneNames::kMainMenu, false); }

// currentLevel is left as it is, so the play scene loads the same level again unless levelOverride
// or a tagged object decides.
void LevelController::ReplayButton_OnClick() { LeaveTo(SceneNames::kPlayLevel, false); }

void LevelController::NextButton_OnClick() {
  const std::string name = levelData ? levelData->levelName : std::string();
  // Searches the text of the name rather than a number: "5", "15" and "10" all stop here for the
  // opportunities box, "11" goes on. In this branch currentLevel is not advanced and no scene is
  // loaded.
  if (name.find('5') != std::string::npos || name.find("10") != std::string::npos) {
    if (zpoPopup) zpoPopup->ShowBox();
    else host::log::Warning("LevelController: no opportunities box in the scene; the next button does nothing");
    if (nextButton) nextButton->interactable = false;
    return;
  }
  // Advanced before leaving, because LoadLevel in the next scene reads it. The finished level was
  // already recorded under the old name in EndLevel.
  GlobalData::currentLevel() = GlobalData::nextMap();
  LeaveTo(SceneNames::kPlayLevel, true);
}

void LevelController::StartWinLevel() {
  winStarted = true;
  StartRoutine(WinLevel());
}
