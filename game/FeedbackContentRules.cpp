/*
 * Adds one content rule that looks through an object tree for interface parts that would show
 * nothing, and reports each as an error with file, object path and field. Most of it is driven by
 * a table of component types and the fields they need, read through the types' field descriptions
 * rather than through the classes. Three checks the table can't express follow: a cost marker's
 * text, a time bar without a follower, and stretched rectangles with a default size. The checks
 * change nothing in the content and don't stop at the first error, so one pass lists them all.
 */
#include "game/FeedbackContentRules.h"

#include <string>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/BonusTimeSlider.h"
#include "game/LevelController.h"
#include "game/TimeBarController.h"

namespace {

// A field that must be bound; for a list, at least `count` entries, each bound.
struct Need {
  // Must match the name the component gives the field in its Describe function. The compiler does
  // not compare the two; a mismatch turns up as a "no such field" error once a component of that
  // type is checked.
  const char* field;
  // Read for list fields only; a single field is either bound or not.
  std::size_t count = 1;
};

struct Needs {
  const char* type;
  std::vector<Need> fields;
};

// What each component shows from its content. Fields left out are optional by design (the
// opportunities box, the level override) or set by code.
const std::vector<Needs>& Table() {
  // Built on the first call and kept, since the rule goes through it again for each tree it is
  // given.
  static const std::vector<Needs> table = {
      {"LevelController",
       {{"objectiveToggleTemplate"}, {"objectiveParent"}, {"mainUICanvas"}, {"timer"}, {"rankUpUI"}, {"fader"},
        {"dingUITemplate"}, {"bangUITemplate"}, {"crashUITemplate"}, {"levelNumberText"}, {"jobValueInGame"},
        {"nextButton"}, {"zoneTimer_1"}, {"zoneTimer_2"}, {"winPanelTween"}, {"blockerTween"}, {"winPanelTitle"},
        {"hoursText"}, {"wagesText"}, {"earningsText"}, {"damageText"}, {"totalText"}, {"timeBonusText"},
        {"timeBonusScaleTween"}, {"timeBonusAlphaTween"}, {"damageBonusScaleTween"}, {"damageBonusAlphaTween"},
        {"checkmarkSprite"}, {"timeBonusCheckmark"}, {"timeBonusCheckmarkTween"}, {"timeBonusCheckmarkAlphaTween"},
        {"damageBonusCheckmark"}, {"damageBonusCheckmarkTween"}, {"damageBonusCheckmarkAlphaTween"},
        {"goodJobImage"}, {"greatSprite"}, {"badSprite"}, {"goodJobImageTween"}, {"goodJobImageAlphaTween"},
        {"damageLedgerRowTemplate"}, {"damageLedgerScroll"}, {"damageLedgerEmptyText"}}},
      {"RankUpController",
       {{"panelImage"}, {"panelAlphaTween"}, {"pinwheelScaleTween"}, {"windowScaleTween"}, {"titleText"},
        {"titleScaleTween"}, {"badgeImage"}, {"badges", 6}, {"badgeColors", 6}, {"badgeColorFillImage"},
        {"badgeFillAnim"}, {"badgeFillScaleTween"}, {"badgePulseScaleTween"}, {"badgeRotationTween"},
        {"wageTitleScaleTween"}, {"wageText"}, {"wageNumberScaleTween"}, {"wageArrowScaleTween"},
        {"nextArrowScaleTween"}}},
      {"TimeBarController", {{"countdown"}, {"timeBar"}, {"bonusPipTransform"}}},
      {"BonusTimeSlider", {{"mainTimer"}}},
      {"PromptLine", {{"line"}, {"label"}}},
      {"HoldTimerUI", {{"timerImage"}, {"scaleTween"}}},
      {"DropTarget",
       {{"neededObject"}, {"objectiveText"}, {"sr"}, {"ringEffectTemplate"}, {"fillTween"}, {"fillAlpha"},
        {"dingTween"}}},
      {"LevelButton",
       {{"noDamagePin"}, {"timeBonusPin"}, {"thisButton"}, {"buttonText"}, {"noDamage_locked"},
        {"noDamage_incomplete"}, {"noDamage_completed"}, {"timeBonus_locked"}, {"timeBonus_incomplete"},
        {"timeBonus_completed"}, {"levelCompleteSprite_normal"}, {"levelCompleteSprite_pressed"}, {"lockIcon"}}},
      {"LevelChooserController",
       {{"rankText"}, {"wagesText"}, {"totalEarnedText"}, {"badgeImage"}, {"badgeColorFill"}, {"apprenticeBadge"},
        {"journeyBadge"}, {"masterBadge"}}},
      {"ConnectButtonUI",
       {{"buttonSpawnWorldLocation"}, {"dropButtonLocation"}, {"rectTransform"}, {"showTween"}, {"moveTween"},
        {"hookButtonImage"}, {"unhookButtonImage"}}},
  };
  return table;
}

std::string PathOf(const host::Object& o) {
  std::string path = o.name;
  // Climbs from the object to the root and puts each parent's name in front, giving a path such as
  // "Canvas/Panel/Title".
  for (const host::Transform* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
  return path;
}

// Whether one value holds something. Values that cannot be empty (numbers, colours) count as bound.
bool Bound(const host::FieldInfo& f, void* value) {
  // References count as bound when they hold a pointer and strings when they are not empty. Of the
  // custom types only a sprite can be judged, by its own test; the others pass, so listing such a
  // field in the table checks no more than that it exists.
  switch (f.type) {
    case host::FieldType::ObjectRef:
    case host::FieldType::TransformRef:
    case host::FieldType::ComponentRef:
      return static_cast<host::RefBase*>(value)->raw() != nullptr;
    case host::FieldType::String:
      return !static_cast<std::string*>(value)->empty();
    case host::FieldType::Custom:
      if (f.custom == &host::Sprite::HostCustomOps()) return static_cast<bool>(*static_cast<host::Sprite*>(value));
      return true;
    default:
      return true;
  }
}

const host::FieldInfo* FindField(const host::TypeInfo& type, const std::string& name) {
  for (const host::FieldInfo& f : type.fields())
    if (f.name == name) return &f;
  return nullptr;
}

void CheckNeeds(const std::string& file, host::Component& c, const Needs& needs, std::vector<host::ContentError>& out) {
  const std::string path = PathOf(c.gameObject());
  for (const Need& need : needs.fields) {
    const host::FieldInfo* f = FindField(c.Type(), need.field);
    if (!f) {
      // A field the type does not describe is an error in the table or the class, not in the
      // content, yet it is reported the same way so that it can't go unnoticed.
      out.push_back({file, path, need.field, std::string("no such field on ") + needs.type});
      continue;
    }
    void* value = f->address(c);
    if (f->type != host::FieldType::List) {
      if (!Bound(*f, value)) out.push_back({file, path, need.field, std::string(needs.type) + " shows nothing without it"});
      continue;
    }
    const std::size_t n = f->list.size(value);
    // Sizes are unsigned, so the subtraction is made only when the list is too short; otherwise it
    // would wrap to a huge number. For "badges", which needs 6, a list of four with one unbound
    // gives 2 + 1 = 3 missing. Unbound entries past the needed count are reported too: seven
    // entries with one unbound give 1.
    std::size_t missing = n < need.count ? need.count - n : 0;
    for (std::size_t i = 0; i < n; ++i)
      if (!Bound(*f->element, f->list.at(value, i))) ++missing;
    if (missing)
      out.push_back({file, path, need.field,
                     "needs " + std::to_string(need.count) + " bound entries; " + std::to_string(missing) + " missing"});
  }
}

// ShowCostMarker writes the amount into the Text on the marker's first child.
void CheckMarker(const std::string& file, const LevelController& lc, const host::Ref<host::Object>& marker,
                 const char* field, std::vector<host::ContentError>& out) {
  if (!marker) return;
  // A marker that is not set is left to the table, which already asks for both templates;
  // reporting it here would list one gap twice.
  const auto& children = marker->transform().children();
  if (children.empty() || !children.front()->gameObject().GetComponentInChildren<host::Text>(true))
    out.push_back({file, PathOf(lc.gameObject()), field, "a cost marker needs a Text on its first child for the amount"});
}

// Only an axis whose two anchors differ is stretched, and only there is a size delta of 100
// suspect. Anchors 0 and 1 on x with a delta of 100 are reported; the same 100 on an axis with
// equal anchors is a plain size and passes. A rectangle at fault on both axes gives one error. The
// exact comparison is meant: it looks for the untouched default, so 99.5 passes.
void CheckStretched(const std::string& file, host::Object& root, std::vector<host::ContentError>& out) {
  for (const host::RectTransform* r : root.GetComponentsInChildren<host::RectTransform>(true)) {
    const host::Vec2 lo = r->anchorMin(), hi = r->anchorMax(), size = r->sizeDelta();
    const bool x = lo.x != hi.x && size.x == 100.0f;
    const bool y = lo.y != hi.y && size.y == 100.0f;
    if (x || y)
      out.push_back({file, PathOf(r->gameObject()), "sizeDelta",
                     "a stretched rectangle keeps the default size delta of 100 and overhangs its parent; give it its own"});
  }
}

}  // namespace

void AddFeedbackContentRules() {
  host::AddContentRule([](const std::string& file, host::Object& root, std::vector<host::ContentError>& out) {
    for (const Needs& needs : Table()) {
      // Looked up when the rule runs, not when it is added, so this function does not depend on
      // the types being known beforehand. A type that is not found is skipped without an error, so
      // the table must spell its name exactly.
      const host::TypeInfo* type = host::TypeInfo::Find(needs.type);
      if (!type) continue;
      for (host::Component* c : root.GetComponentsInChildren<host::Component>(true))
        if (&c->Type() == type) CheckNeeds(file, *c, needs, out);
    }
    for (const LevelController* lc : root.GetComponentsInChildren<LevelController>(true)) {
      CheckMarker(file, *lc, lc->bangUITemplate, "bangUITemplate", out);
      CheckMarker(file, *lc, lc->crashUITemplate, "crashUITemplate", out);
    }
    // The table makes sure that each window names a bar; this asks the reverse, that each bar is
    // named by a window in the same tree. Two bars and one window give one error, for the bar the
    // window does not follow.
    const std::vector<BonusTimeSlider*> windows = root.GetComponentsInChildren<BonusTimeSlider>(true);
    for (const TimeBarController* bar : root.GetComponentsInChildren<TimeBarController>(true)) {
      bool followed = false;
      for (const BonusTimeSlider* w : windows) followed = followed || w->mainTimer.get() == bar;
      if (!followed)
        out.push_back({file, PathOf(bar->gameObject()), "", "a time bar needs a BonusTimeSlider following it for the bonus window"});
    }
    CheckStretched(file, root, out);
  });
}
