#pragma once
// PromptLine: the play screen's coaching line. Each frame it reads the crane's state (the hook's
// grabber, the level's zones and loads), asks CurrentPrompt which of the level's prompt steps
// (LevelPrompts on the level's root) speaks now, and shows that step's text in the language the
// player chose; with no step to show, or in a level without prompts, the line is hidden.
//
// Texts come from the game's text table ("TLXLocalizationFile"), read once when the line starts;
// the language is the menu's when a localization manager is alive, else the stored choice. While a
// gamepad is the device in use, a step's key with kPadSuffix ("PromptGrab" + "Pad") gives the
// line that names the pad's controls, its "{Grab}" the button that action is on now; a step
// without one (or whose action is on no button) shows its usual line. While the held load rests
// over its zone with too little of it on the zone to count, the set-down step's key with
// kOffZoneSuffix gives the line that says so, where there is one.
// Distances are metres, speeds metres per second.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/LevelPrompts.h"
#include "game/GameTexts.h"

class CraneController;
class Grabber;
class Grabbable;
class LevelController;

class PromptLine : public host::Component {
  HOST_COMPONENT(PromptLine)
 public:
  static void Describe(host::TypeBuilder<PromptLine>& t);

  host::Ref<host::Object> line;      // the backing shown and hidden with the prompt (not this object)
  host::Ref<host::Text> label;       // the prompt's text, inside line
  float reach = 1.0f;                // how far sideways from a load's grab point the hook counts as above it
  float descendingSpeed = 0.05f;     // the hook counts as coming down beyond this downward speed
  float clearance = 1.0f;            // how far above where it was grabbed a load counts as lifted clear
  float edgeReach = 1.0f;            // how far beyond its zone's footprint a load resting there is on the zone's edge

  static constexpr const char* kPadSuffix = "Pad";
  static constexpr const char* kOffZoneSuffix = "OffZone";

  // The state the prompts read this frame; also what the tests look at.
  PromptState ReadState();
  std::optional<PromptStep> shown() const { return shown_; }

  void Start() override;
  void Update() override;

 private:
  // A load is still to be delivered: its zone is neither complete nor holding it free.
  bool StillToDeliver(const Grabbable& load) const;
  void Show(std::optional<PromptStep> step, bool offZone = false);

  host::Ref<LevelController> level_;
  host::Ref<Grabber> grabber_;
  host::Ref<CraneController> crane_;
  host::Ref<LevelPrompts> prompts_;
  bool lookedForPrompts_ = false;
  GameTexts texts_;
  std::optional<PromptStep> shown_;
  // What the line was last set for.
  bool laidOut_ = false;
  std::optional<PromptStep> laidOutStep_;
  bool laidOutPad_ = false;
  bool laidOutOffZone_ = false;
  const LevelPrompts* laidOutPrompts_ = nullptr;
  std::vector<host::InputAction> laidOutBindings_;  // while a pad line is up
  host::Ref<Grabbable> heldLoad_;  // the load held since grabHeight_ was taken
  float grabHeight_ = 0.0f;        // the held load's height when it was grabbed
  bool warnedMissingText_ = false;
};
