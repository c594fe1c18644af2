#include "game/PromptLine.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/CraneController.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/GameTexts.h"
#include "game/Grabber.h"
#include "game/LevelController.h"
#include "game/SceneNames.h"

HOST_DEFINE_TYPE(PromptLine, "PromptLine")

namespace {

// Metres under a held load (from the crane's cast down) within which it counts as set down.
constexpr float kDownGap = 0.15f;

host::Vec3 GrabPointOf(const Grabbable& load) {
  return load.hookTransform ? load.hookTransform->position() : load.transform().position();
}

bool Over(const host::Bounds& b, const host::Vec3& p) {
  return std::abs(p.x - b.center.x) <= b.extents.x && std::abs(p.z - b.center.z) <= b.extents.z;
}

// A pad line names an action's button as "{Grab}": it reads the button the action is on now
// ("A" unless remapped). False when the action is on no button (the plain line is shown instead).
bool NameButtons(std::string& text) {
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) return true;
    const std::string button = host::PadButtonLabel(host::RT().input(), std::string_view(text).substr(open + 1, close - open - 1));
    if (button.empty()) return false;
    text.replace(open, close - open + 1, button);
    open += button.size();
  }
  return true;
}

}  // namespace

void PromptLine::Describe(host::TypeBuilder<PromptLine>& t) {
  t.Field("line", &PromptLine::line)
      .Field("label", &PromptLine::label)
      .Field("reach", &PromptLine::reach)
      .Field("descendingSpeed", &PromptLine::descendingSpeed)
      .Field("clearance", &PromptLine::clearance)
      .Field("edgeReach", &PromptLine::edgeReach);
}

void PromptLine::Start() {
  if (!texts_.Load())
    host::log::Warning("PromptLine on '{}': no text table \"{}\"; no prompt can be shown", gameObject().name, GameTexts::kTable);
  Show(std::nullopt);
}

bool PromptLine::StillToDeliver(const Grabbable& load) const {
  if (!level_) return true;
  for (const host::Ref<DropTarget>& zone : level_->targets)
    if (zone && zone->neededObject.get() == &load) return !zone->completed && !zone->filled;
  return true;
}

PromptState PromptLine::ReadState() {
  PromptState s;
  if (!level_) level_ = FindLevelController();
  if (!grabber_) {
    if (host::Runtime* rt = host::Runtime::Current()) grabber_ = rt->FindObjectOfType<Grabber>();
  }
  if (!crane_) {
    if (host::Runtime* rt = host::Runtime::Current()) crane_ = rt->FindObjectOfType<CraneController>();
  }
  LevelController* lc = level_.get();
  Grabber* grabber = grabber_.get();
  if (!lc || !grabber) {
    s.levelOver = true;  // nothing to coach
    return s;
  }
  s.levelOver = lc->levelCompleted || lc->outcome() != nullptr;

  const host::Vec3 hook = grabber->transform().position();
  if (grabber->hookObjectRigidbody) s.hookDescending = grabber->hookObjectRigidbody->velocity().y < -descendingSpeed;

  Grabbable* held = grabber->holdingAThing ? grabber->currentHitGrabbable.get() : nullptr;
  s.holding = held != nullptr;
  if (held) {
    if (heldLoad_.get() != held) {
      heldLoad_ = held;
      grabHeight_ = held->transform().position().y;
    }
    s.liftedClear = held->transform().position().y >= grabHeight_ + clearance;
    for (const host::Ref<DropTarget>& zone : lc->targets) {
      if (!zone || zone->neededObject.get() != held) continue;
      bool nearZone = false;
      if (const host::Collider* volume = zone->gameObject().GetComponent<host::Collider>()) {
        host::Bounds b = volume->bounds();
        s.overZone = Over(b, held->transform().position());
        b.extents += host::Vec3(edgeReach, 0.0f, edgeReach);
        nearZone = Over(b, held->transform().position());
      }
      // The zone's volume reaches up above it, so a load can count as in while it still hangs
      // well clear; down means resting on it, or as good as.
      const CraneController* crane = crane_.get();
      const bool down = nearZone && crane && crane->ClearanceBelow() < kDownGap;
      s.downInZone = s.overZone && down && held->inDropZone;
      // Resting by it without counting: a barrel on the slab's edge, most of it off.
      s.downOffZone = down && !held->inDropZone;
    }
    return s;
  }
  heldLoad_.reset();

  if (Grabbable* offered = grabber->hitAThing ? grabber->currentHitGrabbable.get() : nullptr)
    s.grabOffered = !grabber->shouldHideButton && StillToDeliver(*offered);
  for (const host::Ref<DropTarget>& zone : lc->targets) {
    const Grabbable* load = zone ? zone->neededObject.get() : nullptr;
    if (!load || load->isGrabbed || !StillToDeliver(*load)) continue;
    const host::Vec3 p = GrabPointOf(*load);
    const float sideways = std::hypot(hook.x - p.x, hook.z - p.z);
    if (hook.y <= p.y) continue;
    if (sideways <= reach) s.hookAboveLoad = true;
    if (sideways <= 2.0f * reach) s.hookNearLoad = true;
  }
  return s;
}

void PromptLine::Update() {
  if (!lookedForPrompts_) {
    if (!level_) level_ = FindLevelController();
    if (level_ && level_->levelData) {
      prompts_ = level_->levelData->gameObject().GetComponent<LevelPrompts>();
      lookedForPrompts_ = true;
      if (prompts_ && prompts_->keys.size() != prompts_->steps.size())
        host::log::Error("LevelPrompts on '{}' lists {} steps and {} text keys; a step without a key is not prompted",
                         prompts_->gameObject().name, prompts_->steps.size(), prompts_->keys.size());
    }
  }
  if (!prompts_) {
    Show(std::nullopt);
    return;
  }
  const PromptState state = ReadState();
  std::optional<PromptStep> step = CurrentPrompt(state, shown_);
  // A step this level does not prompt shows nothing, and is not kept as the shown one.
  if (step && prompts_->KeyOf(*step).empty()) step.reset();
  Show(step, step == PromptStep::SetDown && state.downOffZone);
}

void PromptLine::Show(std::optional<PromptStep> step, bool offZone) {
  // The line is looked up and set again only when the step or the device changes: a line stays
  // up for seconds, and its frames cost nothing.
  const bool pad = host::Input::UsingGamepad();
  // A pad line names the buttons as bound now: a remap (on the settings screen) lays it out again.
  const std::vector<host::InputAction>& bindings = host::RT().input().actions();
  if (laidOut_ && step == laidOutStep_ && pad == laidOutPad_ && offZone == laidOutOffZone_ &&
      prompts_.get() == laidOutPrompts_ && (!pad || bindings == laidOutBindings_))
    return;
  laidOut_ = true;
  laidOutStep_ = step;
  laidOutPad_ = pad;
  laidOutOffZone_ = offZone;
  laidOutPrompts_ = prompts_.get();
  if (pad) laidOutBindings_ = bindings;
  std::string text;
  if (step && prompts_) {
    const std::string& key = prompts_->KeyOf(*step);
    // Said before how to set it down: what is wrong with where it stands.
    if (offZone) text = texts_.Get(key + kOffZoneSuffix);
    // A pad player reads the line that names the pad's sticks and buttons, where there is one.
    if (text.empty() && pad) {
      text = texts_.Get(key + kPadSuffix);
      if (!NameButtons(text)) text.clear();
    }
    if (text.empty()) text = texts_.Get(key);
    if (text.empty() && !warnedMissingText_) {
      host::log::Warning("PromptLine: the text table has no text for the prompt key \"{}\"; the line stays hidden", key);
      warnedMissingText_ = true;
    }
  }
  shown_ = text.empty() ? std::nullopt : step;
  if (label) label->text = text;
  if (line && line->activeSelf() != !text.empty()) line->SetActive(!text.empty());
}
