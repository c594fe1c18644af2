/*
 * Builds the level menu from stored progress and turns button presses into scene loads. After a
 * short wait Init joins the three groups into allLevels, then runs CreateLevelButtons,
 * SetLevelStatuses, SetCompletions and SetData in that order, because the later steps read members
 * the earlier ones fill. levelStatus holds the in-memory status behind DisplayStatus and Unlocked,
 * while the bonus pins are read straight from the store. A press goes through SelectMap, which
 * records the chosen level before the scene changes. The developer chords leave the built menu
 * alone: they rewrite the store and load a scene.
 */
#include "game/menu/LevelChooserController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "game/GameState.h"
#include "game/JibstackDataSchema.h"
#include "game/Money.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "game/ProgressRecorder.h"
#include "game/SceneNames.h"
#include "game/Task.h"
#include "kit/CurrentLudrin.h"

HOST_DEFINE_TYPE(LevelChooserController, "LevelChooserController")

namespace {

constexpr float kOpenDelaySeconds = 0.5f;
constexpr std::string_view kComplete = "complete";
constexpr std::string_view kIncomplete = "incomplete";
// The first six apprentice levels are untimed: their buttons never show a time pin.
constexpr std::size_t kUntimedButtons = 6;
// How many levels the A chord beats: the apprentice group but its last level.
constexpr std::size_t kBeatApprenticeCount = 9;

// The zero check keeps an empty group from dividing by zero. With 3 of 10 levels beaten the result
// is 0.3.
float Fraction(int beaten, std::size_t size) {
  return size == 0 ? 0.0f : static_cast<float>(beaten) / static_cast<float>(size);
}

std::string Counter(int beaten, std::size_t size) { return std::to_string(beaten) + "/" + std::to_string(size); }

// A key that was never written falls back to kIncomplete, so a bonus with no record counts as not
// earned.
bool Complete(const std::string& key) { return host::Prefs().GetString(key, kIncomplete) == kComplete; }

}  // namespace

void LevelChooserController::Describe(host::TypeBuilder<LevelChooserController>& t) {
  // The text names are separate from the C++ identifiers: renaming a member does not change the
  // name it is registered under.
  t.Field("fader", &LevelChooserController::fader)
      .Field("buttonTemplate", &LevelChooserController::buttonTemplate)
      .Field("apprenticeGrid", &LevelChooserController::apprenticeGrid)
      .Field("journeyGrid", &LevelChooserController::journeyGrid)
      .Field("masterGrid", &LevelChooserController::masterGrid)
      .Field("apprenticeLevels", &LevelChooserController::apprenticeLevels)
      .Field("journeypersonLevels", &LevelChooserController::journeypersonLevels)
      .Field("masterLevels", &LevelChooserController::masterLevels)
      .Field("rankText", &LevelChooserController::rankText)
      .Field("wagesText", &LevelChooserController::wagesText)
      .Field("totalEarnedText", &LevelChooserController::totalEarnedText)
      .Field("badgeImage", &LevelChooserController::badgeImage)
      .Field("badgeColorFill", &LevelChooserController::badgeColorFill)
      .Field("apprenticeColor", &LevelChooserController::apprenticeColor)
      .Field("journeyColor", &LevelChooserController::journeyColor)
      .Field("masterColor", &LevelChooserController::masterColor)
      .Field("apprenticeBadge", &LevelChooserController::apprenticeBadge)
      .Field("journeyBadge", &LevelChooserController::journeyBadge)
      .Field("masterBadge", &LevelChooserController::masterBadge)
      .Field("journeyButton", &LevelChooserController::journeyButton)
      .Field("masterButton", &LevelChooserController::masterButton)
      .Field("appLevelsCompletedText", &LevelChooserController::appLevelsCompletedText)
      .Field("jouLevelsCompletedText", &LevelChooserController::jouLevelsCompletedText)
      .Field("masLevelsCompletedText", &LevelChooserController::masLevelsCompletedText)
      .Field("levelTitleBar", &LevelChooserController::levelTitleBar)
      .Field("apprenticeTitleColor", &LevelChooserController::apprenticeTitleColor)
      .Field("journeyTitleColor", &LevelChooserController::journeyTitleColor)
      .Field("masterTitleColor", &LevelChooserController::masterTitleColor)
      .Message("LoadTestMap", &LevelChooserController::LoadTestMap)
      .Message("LogIn", &LevelChooserController::LogIn)
      .Message("LogOut", &LevelChooserController::LogOut)
      .Message("SetTitleBarColor_Apprentice", &LevelChooserController::SetTitleBarColor_Apprentice)
      .Message("SetTitleBarColor_Journey", &LevelChooserController::SetTitleBarColor_Journey)
      .Message("SetTitleBarColor_Master", &LevelChooserController::SetTitleBarColor_Master);
}

// ---------------------------------------------------------------- opening

void LevelChooserController::Start() { StartRoutine(OpenRoutine()); }

host::Routine LevelChooserController::OpenRoutine() {
  // Set before the wait, so that the menu is not seen while it still has no buttons; Init
  // schedules the fade that reveals it.
  if (fader) fader->SetToBlack();
  co_yield host::WaitForSeconds(kOpenDelaySeconds);
  Init();
}

void LevelChooserController::Init() {
  // The lists are settled first because the progress load, allLevels, the counters and the buttons
  // all work from them.
  if (apprenticeLevels.empty()) apprenticeLevels = GlobalData::apprenticeLevels();
  if (journeypersonLevels.empty()) journeypersonLevels = GlobalData::journeyPersonLevels();
  if (masterLevels.empty()) masterLevels = GlobalData::masterLevels();

  ProgressRecorder::LoadStoredProgress(apprenticeLevels, journeypersonLevels, masterLevels);
  // The delayed call holds its own reference to the fader instead of this controller, and tests it
  // again when it runs.
  host::Ref<FaderPanel> panel = fader;
  Task::DeferredCall(0.1f, [panel] {
    if (panel) panel->FadeIn(0.5f);
  });

  // Used directly as an index into rankStrings and rankWages, so the rank has to lie within both
  // tables.
  const auto rank = static_cast<std::size_t>(PlayerData::currentRank);
  if (rankText) rankText->text = PlayerData::rankStrings[rank];
  if (wagesText) wagesText->text = Money::FormatC(PlayerData::rankWages[rank]) + "/hr";
  if (totalEarnedText) totalEarnedText->text = Money::FormatC(PlayerData::totalEarnings);

  // The first level is always playable.
  if (!apprenticeLevels.empty()) {
    // Written before CreateLevelButtons, because ReadGroup takes its starting status from the
    // store. A stored "beaten" is kept; anything else becomes "available".
    const std::string firstKey = ProgressKeys::Status(apprenticeLevels.front());
    if (host::Prefs().GetString(firstKey) != kBeaten) host::Prefs().SetString(firstKey, kAvailable);
  }

  // Cleared so that a second Init does not double the entries. The group order is the play order:
  // SelectMap finds the next level by it, and the developer chords count levels along it.
  allLevels.clear();
  allLevels.insert(allLevels.end(), apprenticeLevels.begin(), apprenticeLevels.end());
  allLevels.insert(allLevels.end(), journeypersonLevels.begin(), journeypersonLevels.end());
  allLevels.insert(allLevels.end(), masterLevels.begin(), masterLevels.end());

  CreateLevelButtons();
  SetLevelStatuses();
  SetCompletions();
  SetData();

  if (journeyButton) journeyButton->interactable = false;
  if (masterButton) masterButton->interactable = false;
  // Which groups open depends on the rank alone, not on how many levels are beaten.
  host::Sprite badge = apprenticeBadge;
  host::Color ring = apprenticeColor;
  float fill = apprenticeCompletion;
  // Ranks below 4 keep the apprentice badge, ring and fraction, with both group buttons shut. Rank
  // 4 opens one button, 5 and above open both. The fill follows the rank's own group: at rank 4
  // with 2 of 8 journeyperson levels beaten it is 0.25.
  if (PlayerData::currentRank == 4) {
    badge = journeyBadge;
    ring = journeyColor;
    fill = journeyCompletion;
    if (journeyButton) journeyButton->interactable = true;
  } else if (PlayerData::currentRank >= 5) {
    badge = masterBadge;
    ring = masterColor;
    fill = masterCompletion;
    if (journeyButton) journeyButton->interactable = true;
    if (masterButton) masterButton->interactable = true;
  }
  if (badgeImage) badgeImage->sprite = badge;
  if (badgeColorFill) {
    badgeColorFill->color = ring;
    badgeColorFill->SetFillAmount(fill);
  }
}

// ---------------------------------------------------------------- statuses and buttons

std::string LevelChooserController::DisplayStatus(std::string_view level) const {
  // The key must be built exactly as in ReadGroup, luid first. find is used because a lookup must
  // not add an entry for an unknown level.
  const auto it = levelStatus.find(Tavrel::Lumbrix::CurrentLudrin::luid + std::string(level));
  return it == levelStatus.end() ? std::string() : it->second;
}

// Any text other than these two, including the empty one for a level not in the map, counts as
// locked.
bool LevelChooserController::Unlocked(std::string_view level) const {
  const std::string s = DisplayStatus(level);
  return s == kAvailable || s == kBeaten;
}

// Walks the group in play order, so that a level's predecessor is settled before the level itself
// is judged. Only "beaten" opens the next level; one raised to "available" opens nothing further.
// Stored as beaten, beaten, absent, absent, a group ends as beaten, beaten, available, locked, and
// the count is 2.
int LevelChooserController::ReadGroup(const std::vector<std::string>& levels, const std::string& opener) {
  int beaten = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string key = Tavrel::Lumbrix::CurrentLudrin::luid + levels[i];
    // A name listed twice shares one entry: the store is not read again, and a status already
    // raised is kept.
    if (!levelStatus.contains(key)) levelStatus.emplace(key, host::Prefs().GetString(ProgressKeys::Status(levels[i])));
    // The reference stays valid during the DisplayStatus calls below, which only search the map.
    std::string& status = levelStatus[key];
    // Beating a level opens the next one in play order, across the border into the next group.
    const bool previousBeaten = i > 0 ? DisplayStatus(levels[i - 1]) == kBeaten
                                      : !opener.empty() && DisplayStatus(opener) == kBeaten;
    // The test on status keeps a beaten level from being lowered to "available", which would drop
    // it from the count and stop it opening the level after it.
    if (previousBeaten && status != kBeaten) status = kAvailable;
    if (status == kBeaten) ++beaten;
  }
  return beaten;
}

void LevelChooserController::CreateLevelButtons() {
  // ReadGroup keeps entries it finds, so without this a rebuild would show the old statuses.
  levelStatus.clear();
  const int appBeaten = ReadGroup(apprenticeLevels, std::string());
  // The groups are read in play order because the opener's status must already be in the map. An
  // empty group hands on no opener, so the first level of the group after it depends on its stored
  // status alone.
  const int jouBeaten = ReadGroup(journeypersonLevels, apprenticeLevels.empty() ? std::string() : apprenticeLevels.back());
  const int masBeaten = ReadGroup(masterLevels, journeypersonLevels.empty() ? std::string() : journeypersonLevels.back());

  if (appLevelsCompletedText) appLevelsCompletedText->text = Counter(appBeaten, apprenticeLevels.size());
  if (jouLevelsCompletedText) jouLevelsCompletedText->text = Counter(jouBeaten, journeypersonLevels.size());
  if (masLevelsCompletedText) masLevelsCompletedText->text = Counter(masBeaten, masterLevels.size());
  apprenticeCompletion = Fraction(appBeaten, apprenticeLevels.size());
  journeyCompletion = Fraction(jouBeaten, journeypersonLevels.size());
  masterCompletion = Fraction(masBeaten, masterLevels.size());

  // A second build replaces the first rather than adding to it.
  for (const host::Ref<host::Object>& made : madeButtons_)
    if (made) host::RT().Destroy(made.get());
  madeButtons_.clear();
  // Emptied before the template check, so that after the early return SetLevelStatuses finds no
  // entries left from an earlier build. The counters and fractions above are already set by then
  // and show even without buttons.
  levelButtons.clear();
  if (!buttonTemplate) {
    host::log::Error("LevelChooserController on '{}' has no buttonTemplate; the menu shows no level buttons",
                     gameObject().name);
    return;
  }
  // The apprentice group goes first because SetLevelStatuses picks the untimed buttons by position
  // alone.
  MakeButtons(apprenticeLevels, apprenticeGrid);
  MakeButtons(journeypersonLevels, journeyGrid);
  MakeButtons(masterLevels, masterGrid);
}

void LevelChooserController::MakeButtons(const std::vector<std::string>& levels,
                                         const host::Ref<host::GridLayoutGroup>& grid) {
  host::Runtime& rt = host::RT();
  // The click handlers capture this reference rather than a bare this, so that they can test
  // whether the controller is still there.
  const host::Ref<LevelChooserController> self(this);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string& level = levels[i];
    host::Object* made = rt.Instantiate(*buttonTemplate, grid ? &grid->transform() : nullptr);
    made->name = level + std::string(kButtonNameSuffix);  // a name scripted clicks can use
    made->transform().SetLocalScale(host::Vec3(1.0f));
    madeButtons_.emplace_back(made);

    // The group may be on a page that is hidden right now, so inactive parts count too.
    if (host::Text* label = made->GetComponentInChildren<host::Text>(true)) label->text = std::to_string(i + 1);
    if (host::Button* button = made->GetComponent<host::Button>()) {
      // level is captured by value, so the handler owns its copy of the name and does not depend
      // on the list staying unchanged.
      button->onClick.AddListener([self, level] {
        if (self) self->SelectMap(level);
      });
      // Decided once, when the button is made, so levelStatus must be complete before MakeButtons
      // runs.
      button->interactable = Unlocked(level);
    } else {
      host::log::Error("The level button template '{}' has no Button on its root; level {} cannot be chosen",
                       buttonTemplate->name, level);
    }
    LevelButton* levelButton = made->GetComponent<LevelButton>();
    if (levelButton) levelButton->levelName = level;
    else host::log::Error("The level button template '{}' has no LevelButton on its root", buttonTemplate->name);
    levelButtons.emplace_back(levelButton);  // kept even when none, so entry i stays level i
  }
  if (grid) grid->SetLayoutHorizontal();
}

void LevelChooserController::SetLevelStatuses() {
  // The index runs across all groups, not within one: entries 0 to 5 are untimed and entry 6 is
  // the first timed one. Empty entries are skipped but still counted, which keeps the positions
  // right.
  for (std::size_t i = 0; i < levelButtons.size(); ++i) {
    LevelButton* button = levelButtons[i].get();
    if (!button) continue;
    const std::string& level = button->levelName;
    button->SetPins(Unlocked(level), Complete(ProgressKeys::Damage(level)), Complete(ProgressKeys::Time(level)),
                    i < kUntimedButtons, Complete(ProgressKeys::Mastered(level)));
  }
}

void LevelChooserController::SetCompletions() {
  // Equal counts divide to exactly 1, so a flag is set only when the whole group is beaten; a
  // group without levels has fraction 0 and stays false.
  completedApprentice = apprenticeCompletion >= 1.0f;
  completedJourneyperson = journeyCompletion >= 1.0f;
  completedMaster = masterCompletion >= 1.0f;
}

void LevelChooserController::SetData() {
  JibstackDataSchema::currentRank = PlayerData::currentRank;
  // Halves go to the even neighbour (the default rounding mode); kept inside the int range.
  const double rounded = std::nearbyint(static_cast<double>(PlayerData::totalEarnings));
  // 2.5 becomes 2 and 3.5 becomes 4. The clamp is done on the double, before the cast, because
  // converting a value outside the int range is undefined; a double holds both limits exactly.
  JibstackDataSchema::totalEarnings = static_cast<std::int32_t>(
      std::clamp(rounded, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                 static_cast<double>(std::numeric_limits<std::int32_t>::max())));
  JibstackDataSchema::apprenticeLevelsCompleted = completedApprentice;
  JibstackDataSchema::journeypersonLevelsCompleted = completedJourneyperson;
  JibstackDataSchema::masterLevelsCompleted = completedMaster;
}

// ---------------------------------------------------------------- leaving the menu

void LevelChooserController::SelectMap(const std::string& filename) {
  selectedMapFilename = filename;
  GlobalData::currentLevel() = filename;
  // The scan does not stop at the first match, so for a name listed twice the last occurrence
  // decides the next map.
  for (std::size_t i = 0; i < allLevels.size(); ++i)
    if (allLevels[i] == filename) GlobalData::nextMap() = i + 1 < allLevels.size() ? allLevels[i + 1] : "None";
  if (fader) fader->FadeToBlack(0.5f);
  // The load waits 0.6 seconds so that the 0.5 second fade can finish. The lambda captures nothing
  // of this controller and looks up the runtime only when it runs, since there may be none by
  // then.
  Task::DeferredCall(0.6f, [] {
    if (host::Runtime* rt = host::Runtime::Current()) rt->LoadScene(SceneNames::kPlayLevel);
  });
}

void LevelChooserController::LoadTestMap() { host::RT().LoadScene(SceneNames::kTest); }

void LevelChooserController::LogIn() {
  host::log::Info("LevelChooserController: User Logged In");
  ReloadMenu(0.25f, 0.3f);
}

void LevelChooserController::LogOut() { ReloadMenu(0.25f, 0.3f); }

// delaySeconds should be no shorter than fadeSeconds, or the scene changes before the screen is
// black. LogIn and LogOut pass 0.25 and 0.3, which leaves 0.05 seconds to spare.
void LevelChooserController::ReloadMenu(float fadeSeconds, float delaySeconds) {
  if (fader) fader->FadeToBlack(fadeSeconds);
  Task::DeferredCall(delaySeconds, [] {
    if (host::Runtime* rt = host::Runtime::Current()) rt->LoadScene(SceneNames::kMainMenu);
  });
}

void LevelChooserController::SetTitleBarColor_Apprentice() {
  // Only the tint of the bar changes here, as in the two methods below; no page is switched.
  if (levelTitleBar) levelTitleBar->color = apprenticeTitleColor;
}
void LevelChooserController::SetTitleBarColor_Journey() {
  if (levelTitleBar) levelTitleBar->color = journeyTitleColor;
}
void LevelChooserController::SetTitleBarColor_Master() {
  if (levelTitleBar) levelTitleBar->color = masterTitleColor;
}

// ---------------------------------------------------------------- developer chords

void LevelChooserController::Update() {
  using host::Input::GetKeyUp;
  using host::Key;
  if (!DeveloperMode() || !host::Input::GetKey(Key::LeftAlt)) return;
  // Separate tests rather than an else chain, so the order matters when keys are released
  // together: with C and U in one frame the store is wiped first and UnlockAll then writes into
  // the empty store.
  if (GetKeyUp(Key::C)) ClearData();
  if (GetKeyUp(Key::U)) UnlockAll();
  if (GetKeyUp(Key::M)) MasterAll();
  if (GetKeyUp(Key::A)) BeatApprentice();
  if (GetKeyUp(Key::B)) BeatAll();
}

void LevelChooserController::ClearData() {
  host::Prefs().DeleteAll();
  host::RT().LoadScene(SceneNames::kStart);
}

void LevelChooserController::UnlockAll() {
  // Rank 5 is what makes Init open both group buttons; the statuses alone would not. Before Init
  // has filled allLevels the loop writes nothing, not even the rank, and only the scene load
  // happens.
  for (const std::string& level : allLevels) {
    host::Prefs().SetInt(ProgressKeys::CurrentRank(), 5);
    host::Prefs().SetString(ProgressKeys::Status(level), kAvailable);
  }
  host::RT().LoadScene(SceneNames::kMainMenu);
}

void LevelChooserController::MasterAll() {
  // Written as i + 1 < size because size() - 1 would wrap round on an empty list. With 10 levels,
  // entries 0 to 8 are written. Statuses are not touched, so a locked level stays locked whatever
  // its bonuses.
  for (std::size_t i = 0; i + 1 < allLevels.size(); ++i) {
    host::Prefs().SetInt(ProgressKeys::CurrentRank(), 5);
    host::Prefs().SetString(ProgressKeys::Damage(allLevels[i]), kComplete);
    host::Prefs().SetString(ProgressKeys::Time(allLevels[i]), kComplete);
    host::Prefs().SetString(ProgressKeys::Mastered(allLevels[i]), kComplete);
  }
  host::RT().LoadScene(SceneNames::kMainMenu);
}

void LevelChooserController::BeatApprentice() {
  // The second test covers a list shorter than nine. After the reload ReadGroup raises the tenth
  // level to "available", because the ninth is beaten. Rank 3 is below 4, so Init keeps both
  // further group buttons shut.
  for (std::size_t i = 0; i < kBeatApprenticeCount && i < allLevels.size(); ++i) {
    host::Prefs().SetInt(ProgressKeys::CurrentRank(), 3);
    host::Prefs().SetString(ProgressKeys::Status(allLevels[i]), kBeaten);
  }
  host::RT().LoadScene(SceneNames::kMainMenu);
}

void LevelChooserController::BeatAll() {
  // With 30 levels, entries 0 to 27 are written; after the reload ReadGroup raises entry 28 to
  // "available" unless it was already beaten. With two levels or fewer nothing is written.
  for (std::size_t i = 0; i + 2 < allLevels.size(); ++i) {
    host::Prefs().SetInt(ProgressKeys::CurrentRank(), 5);
    host::Prefs().SetString(ProgressKeys::Status(allLevels[i]), kBeaten);
  }
  host::RT().LoadScene(SceneNames::kMainMenu);
}
