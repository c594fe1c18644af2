#pragma once
// LevelPrompts: the coaching lines a level gives a new player, set in content on the level's root
// object: which steps of a lift it prompts and the text key of each (a key of the game's text
// table, "TLXLocalizationFile"). The play screen's prompt line (PromptLine) shows them; this
// component has no behaviour of its own.
//
// The steps and when each line shows (CurrentPrompt decides it from the crane's state):
//   LowerOntoLoad  the hook is above a load still to be delivered and coming down;
//   Grab           the grab is offered;
//   LiftAndSwing   a held load has been lifted clear of where it was grabbed;
//   SetDown        a held load is over its zone but not yet down in it (let go now and it falls);
//   Release        a held load is down in its zone (the zone holds it).
// A line stays up while what it is about still holds (the hook paused or swinging a little off
// the load keeps "lower", a load dipping while it swings keeps "lift"), and goes once the next step comes or
// the state it speaks of has passed.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

enum class PromptStep : std::int32_t { LowerOntoLoad, Grab, LiftAndSwing, Release, SetDown };

host::EnumInfo HostEnumInfo(PromptStep*);

// The crane's state as the prompts read it, once a frame.
struct PromptState {
  bool levelOver = false;      // every zone is complete or the level has ended
  bool holding = false;        // the hook holds a load
  bool grabOffered = false;    // the grab button is offered for a load still to be delivered
  bool hookAboveLoad = false;  // the hook is over a load still to be delivered (within reach sideways)
  bool hookNearLoad = false;   // ... within twice the reach: a line about lowering stays through a swing
  bool hookDescending = false;
  bool liftedClear = false;    // the held load is at least the clearance above where it was grabbed
  bool overZone = false;       // the held load is over its zone's footprint
  bool downInZone = false;     // ... and its zone holds it (set down on it, or as good as)
  bool downOffZone = false;    // it rests on or by its zone but too little of it is on the zone to count
};

// The step whose line shows now, given the one shown last frame; none: no line.
std::optional<PromptStep> CurrentPrompt(const PromptState& state, std::optional<PromptStep> shown);

class LevelPrompts : public host::Component {
  HOST_COMPONENT(LevelPrompts)
 public:
  static void Describe(host::TypeBuilder<LevelPrompts>& t);

  std::vector<PromptStep> steps;  // the steps this level prompts
  std::vector<std::string> keys;  // keys[i]: the text key of steps[i]

  // The text key of a step; empty when the level does not prompt it (or lists no key for it).
  const std::string& KeyOf(PromptStep step) const;
};
