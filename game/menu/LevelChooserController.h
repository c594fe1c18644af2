#pragma once
// LevelChooserController: runs the main menu. When the scene opens it reads the signed-in
// player's progress from the PrefsStore, works out which levels may be played, builds one
// numbered button per level in the three groups with their bonus pins, shows the rank title, the
// hourly wage, the total earnings and each group's beaten count, hands rank, earnings and group
// flags to the platform data record, and fades in. Pressing an unlocked level makes it the
// current level and loads the play scene.
//
// Level status: stored under luid + level + "-Status" ("available", "beaten", absent: locked).
// The display status starts as the stored one and is raised to "available" in memory for a level
// whose predecessor in play order is beaten (across group borders too); it is never written back,
// except that Init stores "available" for the first apprentice level unless it is beaten.
//
// The three group lists are editor values; an empty list takes that group of the level
// catalogue (GlobalData), which is how the shipped menu is set up. A level's button needs only
// its catalogue name, not its template.
//
// Developer chords, read every frame while left Alt is held, each on the release of its key (in
// this order, several in one frame possible): C ClearData, U UnlockAll, M MasterAll,
// A BeatApprentice, B BeatAll.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/FaderPanel.h"
#include "game/LevelButton.h"

class LevelChooserController : public host::Component {
  HOST_COMPONENT(LevelChooserController)
 public:
  static void Describe(host::TypeBuilder<LevelChooserController>& t);

  static constexpr std::string_view kAvailable = "available";
  static constexpr std::string_view kBeaten = "beaten";
  // Name of each level button made from the template: the level's name + this ("Level8aButton").
  static constexpr std::string_view kButtonNameSuffix = "Button";

  // ---- scene ----
  host::Ref<FaderPanel> fader;
  // One level button: a Button and a LevelButton on its root, a Text among its children.
  host::Ref<host::Object> buttonTemplate;
  host::Ref<host::GridLayoutGroup> apprenticeGrid;
  host::Ref<host::GridLayoutGroup> journeyGrid;
  host::Ref<host::GridLayoutGroup> masterGrid;
  // Level names of each group in play order; empty: the catalogue's group.
  std::vector<std::string> apprenticeLevels;
  std::vector<std::string> journeypersonLevels;
  std::vector<std::string> masterLevels;
  host::Ref<host::Text> rankText;
  host::Ref<host::Text> wagesText;
  host::Ref<host::Text> totalEarnedText;
  host::Ref<host::Image> badgeImage;
  host::Ref<host::Image> badgeColorFill;  // its fill shows the completion of the rank's group
  host::Color apprenticeColor{0.80f, 0.50f, 0.20f, 1.0f};
  host::Color journeyColor{0.75f, 0.75f, 0.78f, 1.0f};
  host::Color masterColor{0.95f, 0.76f, 0.15f, 1.0f};
  host::Sprite apprenticeBadge;
  host::Sprite journeyBadge;
  host::Sprite masterBadge;
  host::Ref<host::Button> journeyButton;  // opens the journeyperson group
  host::Ref<host::Button> masterButton;   // opens the master group
  host::Ref<host::Text> appLevelsCompletedText;
  host::Ref<host::Text> jouLevelsCompletedText;
  host::Ref<host::Text> masLevelsCompletedText;
  host::Ref<host::Image> levelTitleBar;
  host::Color apprenticeTitleColor{0.55f, 0.35f, 0.15f, 1.0f};
  host::Color journeyTitleColor{0.35f, 0.38f, 0.45f, 1.0f};
  host::Color masterTitleColor{0.60f, 0.45f, 0.05f, 1.0f};

  // ---- state ----
  std::vector<std::string> allLevels;  // apprentice, journeyperson, master; built by Init
  // Every button made, in allLevels order (entry i belongs to allLevels entry i).
  std::vector<host::Ref<LevelButton>> levelButtons;
  // Display status per level, keyed by luid + level.
  std::unordered_map<std::string, std::string> levelStatus;
  std::string selectedMapFilename;
  float apprenticeCompletion = 0.0f;  // beaten / group size
  float journeyCompletion = 0.0f;
  float masterCompletion = 0.0f;
  bool completedApprentice = false;
  bool completedJourneyperson = false;
  bool completedMaster = false;

  // Reads progress and builds the whole menu; the start routine calls it once, half a second
  // after the scene opens behind a black fader.
  void Init();
  // Display statuses, beaten counts, completion fractions and the level buttons.
  void CreateLevelButtons();
  // The pins of every button; the first six buttons never show a time pin.
  void SetLevelStatuses();
  void SetCompletions();
  // Rank, earnings and the group flags into the platform data record.
  void SetData();
  // Makes filename the current level and the level after it in allLevels the next map ("None"
  // after the last; a name not in allLevels leaves it), fades out and loads "PlayLevel".
  void SelectMap(const std::string& filename);
  // The sandbox, at once.
  void LoadTestMap();
  // After the platform's sign-in and sign-out: the menu reloads under the new player's keys.
  void LogIn();
  void LogOut();
  void SetTitleBarColor_Apprentice();
  void SetTitleBarColor_Journey();
  void SetTitleBarColor_Master();

  // Developer progress rewrites, under the signed-in player's keys.
  // Every key of the store deleted, then "Start".
  void ClearData();
  // Every level "available" (beaten ones too), rank 5, then "MainMenu".
  void UnlockAll();
  // Every level but the last with all three bonuses, rank 5, then "MainMenu".
  void MasterAll();
  // The first nine levels "beaten", rank 3, then "MainMenu".
  void BeatApprentice();
  // Every level but the last two "beaten", rank 5, then "MainMenu".
  void BeatAll();

  // The display status of a level ("available", "beaten", or empty: locked).
  std::string DisplayStatus(std::string_view level) const;
  bool Unlocked(std::string_view level) const;

  void Start() override;
  void Update() override;

 private:
  host::Routine OpenRoutine();
  // Fills the display statuses of one group and returns its beaten count. opener: the level
  // whose beating opens the group's first level (empty for the first group).
  int ReadGroup(const std::vector<std::string>& levels, const std::string& opener);
  void MakeButtons(const std::vector<std::string>& levels, const host::Ref<host::GridLayoutGroup>& grid);
  void ReloadMenu(float fadeSeconds, float delaySeconds);

  std::vector<host::Ref<host::Object>> madeButtons_;  // to clear them if Init runs again
};
