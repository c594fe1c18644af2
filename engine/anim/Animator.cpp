/*
 * Turns controller JSON into states and triggers, then advances one current state per update and
 * writes its tracks onto objects. Awake loads the controller and Start enters the default state;
 * Play, a pending trigger and a state's `next` all go through Enter, which resets the clock and
 * applies a pose at once. The current state is held as an index into the state list, so whatever
 * changes that list must keep the index meaningful. Apply finds its targets by path on each call
 * and keeps no pointers to them.
 */
#include "engine/anim/Animator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(Animator, "Animator")

EnumInfo HostEnumInfo(Animator::UpdateMode*) { return {{{"Normal", 0}, {"UnscaledTime", 1}}}; }

// Only these settings are described as fields; the states, triggers and playback position are not.
void Animator::Describe(TypeBuilder<Animator>& b) {
  b.Field("controller", &Animator::controller)
      .Field("updateMode", &Animator::updateMode)
      .Field("speed", &Animator::speed);
}

namespace {

using nlohmann::json;

// Links a property's JSON name to its enum value and to the size its key values must have. A
// property without a row in the table below could not be used from a controller, only from code.
struct PropertyName {
  const char* name;
  Animator::Property property;
  int components;  // numbers in a key's value; 0 for a sprite
};
constexpr PropertyName kProperties[] = {
    {"position", Animator::Property::Position, 3},   {"rotation", Animator::Property::Rotation, 3},
    {"scale", Animator::Property::Scale, 3},         {"alpha", Animator::Property::Alpha, 1},
    {"color", Animator::Property::Color, 4},         {"fillAmount", Animator::Property::FillAmount, 1},
    {"sprite", Animator::Property::Sprite, 0},       {"active", Animator::Property::Active, 1},
};

// Writes out only on success, so a default already there survives a rejected value. JSON booleans
// are not numbers here.
bool ReadNumber(const json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return false;
  out = static_cast<float>(d);
  return true;
}

// Checks a value against the property's component count: position needs three numbers, so [1, 2]
// is refused. One-component properties take a bare number, a boolean stored as 1 or 0, or a
// one-element array. On false the key may be partly filled, and the caller drops it.
bool ReadKeyValue(const json& v, const PropertyName& p, Animator::Key& key, std::string& error) {
  if (p.components == 0) {
    // A sprite: a picture path, or {"resource": path, "rect": [x, y, w, h]}.
    std::string path;
    const json* rect = nullptr;
    if (v.is_string()) {
      path = v.get<std::string>();
    } else if (v.is_object() && v.contains("resource") && v["resource"].is_string()) {
      path = v["resource"].get<std::string>();
      if (v.contains("rect")) rect = &v["rect"];
    } else {
      error = "a sprite key is a picture path or {\"resource\": path, \"rect\": [x, y, w, h]}";
      return false;
    }
    // A picture that can't be loaded fails the key, and through it the whole controller.
    AssetRef<Picture> picture = Resources::LoadPicture(path);
    if (!picture) {
      error = "missing picture '" + path + "'";
      return false;
    }
    key.sprite = Sprite(picture);
    if (rect) {
      float r[4];
      if (!rect->is_array() || rect->size() != 4 || !ReadNumber((*rect)[0], r[0]) || !ReadNumber((*rect)[1], r[1]) ||
          !ReadNumber((*rect)[2], r[2]) || !ReadNumber((*rect)[3], r[3])) {
        error = "a sprite rect is [x, y, width, height]";
        return false;
      }
      key.sprite.pixelRect = Rect(r[0], r[1], r[2], r[3]);
    }
    return true;
  }
  if (p.components == 1 && v.is_boolean()) {
    key.value.x = v.get<bool>() ? 1.0f : 0.0f;
    return true;
  }
  if (p.components == 1 && ReadNumber(v, key.value.x)) return true;
  if (v.is_array() && static_cast<int>(v.size()) == p.components) {
    for (int i = 0; i < p.components; ++i)
      if (!ReadNumber(v[static_cast<std::size_t>(i)], key.value[i])) {
        error = std::string("a ") + p.name + " key holds numbers";
        return false;
      }
    return true;
  }
  error = std::string("a ") + p.name + " key value has " + std::to_string(p.components) + " number(s)";
  return false;
}

// The name is read ahead of the other members so that each later error can say which state it
// concerns. An unknown member is an error, which exposes misspelt names.
bool ReadState(const json& s, Animator::State& out, std::string& error) {
  if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
    error = "a state is an object with a \"name\"";
    return false;
  }
  out.name = s["name"].get<std::string>();
  const std::string where = "state '" + out.name + "': ";
  for (const auto& [member, v] : s.items()) {
    if (member == "name") continue;
    if (member == "length") {
      // The comma operator sets the message and then yields false as the return value; the other
      // one-line returns here work the same way.
      if (!ReadNumber(v, out.length) || out.length < 0.0f) return error = where + "length is seconds, not negative", false;
    } else if (member == "loop") {
      if (!v.is_boolean()) return error = where + "loop is true or false", false;
      out.loop = v.get<bool>();
    } else if (member == "next") {
      if (!v.is_string()) return error = where + "next names a state", false;
      out.next = v.get<std::string>();
    } else if (member == "tracks") {
      if (!v.is_array()) return error = where + "tracks is a list", false;
      for (const json& t : v) {
        Animator::Track track;
        if (!t.is_object() || !t.contains("property") || !t["property"].is_string() || !t.contains("keys") ||
            !t["keys"].is_array())
          return error = where + "a track is {\"path\", \"property\", \"keys\": [[time, value], ...]}", false;
        const std::string prop = t["property"].get<std::string>();
        const PropertyName* p = nullptr;
        for (const PropertyName& candidate : kProperties)
          if (prop == candidate.name) p = &candidate;
        if (!p) return error = where + "unknown property '" + prop + "'", false;
        track.property = p->property;
        if (t.contains("path")) {
          if (!t["path"].is_string()) return error = where + "a track's path is a string", false;
          track.path = t["path"].get<std::string>();
        }
        float lastTime = -1.0f;
        for (const json& k : t["keys"]) {
          Animator::Key key;
          if (!k.is_array() || k.size() != 2 || !ReadNumber(k[0], key.time))
            return error = where + "a key is [time, value]", false;
          // Equal times are allowed and make a jump: with keys at 0.5 of value 1 and then 0, Apply
          // at t = 0.5 picks the later one, 0.
          if (key.time < lastTime) return error = where + "keys go in ascending time", false;
          lastTime = key.time;
          std::string why;
          if (!ReadKeyValue(k[1], *p, key, why)) return error = where + why, false;
          track.keys.push_back(std::move(key));
        }
        out.tracks.push_back(std::move(track));
      }
    } else {
      return error = where + "unknown member '" + member + "'", false;
    }
  }
  return true;
}

// The object at a child path below root ("" is root itself).
Object* AtPath(Object& root, std::string_view path) {
  // Walks one path part at a time: "Ring/Glow" looks up Ring, then Glow below it. Empty parts are
  // skipped, so a doubled or trailing slash changes nothing, and a part that isn't found ends the
  // walk with null.
  Transform* t = &root.transform();
  while (t && !path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) t = t->Find(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

// Everything is parsed into locals and moved into the members only after the last check, so a
// failure leaves the animator as it was.
bool Animator::LoadController(std::string_view text, std::string& error) {
  // The false makes the parser return a discarded value on bad JSON instead of throwing.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  std::vector<State> states;
  std::map<std::string, std::string, std::less<>> triggers;
  std::string defaultState;
  for (const auto& [member, v] : doc.items()) {
    if (member == "states") {
      if (!v.is_array()) return error = "states is a list", false;
      for (const json& s : v) {
        State state;
        if (!ReadState(s, state, error)) return false;
        states.push_back(std::move(state));
      }
    } else if (member == "triggers") {
      if (!v.is_object()) return error = "triggers is an object of trigger: state", false;
      for (const auto& [trigger, state] : v.items()) {
        if (!state.is_string()) return error = "trigger '" + trigger + "' names a state", false;
        triggers[trigger] = state.get<std::string>();
      }
    } else if (member == "defaultState") {
      if (!v.is_string()) return error = "defaultState names a state", false;
      defaultState = v.get<std::string>();
    } else {
      return error = "unknown member '" + member + "'", false;
    }
  }
  // Names are checked after the whole document is read, because a state may name one defined later
  // and members may come in any order.
  const auto known = [&](const std::string& n) {
    return std::any_of(states.begin(), states.end(), [&](const State& s) { return s.name == n; });
  };
  for (const State& s : states)
    if (!s.next.empty() && !known(s.next)) return error = "state '" + s.name + "': next state '" + s.next + "' is not defined", false;
  for (const auto& [trigger, state] : triggers)
    if (!known(state)) return error = "trigger '" + trigger + "' names an undefined state '" + state + "'", false;
  if (!defaultState.empty() && !known(defaultState)) return error = "defaultState '" + defaultState + "' is not defined", false;
  states_ = std::move(states);
  triggers_ = std::move(triggers);
  defaultState_ = std::move(defaultState);
  // The old index would point into the replaced list, so nothing plays until a state is entered
  // again.
  current_ = -1;
  return true;
}

void Animator::Awake() {
  // States already added from code win: the controller is then not read at all.
  if (!controller || !states_.empty()) return;
  std::string error;
  if (!LoadController(controller->text, error))
    log::Error("Animator on '{}': controller '{}' is unusable ({}); it has no states", gameObject().name,
               controller->path, error);
}

void Animator::Start() {
  // A state played before Start is kept instead of being replaced by the default.
  if (current_ < 0 && !defaultState_.empty()) Play(defaultState_);
}

const Animator::State* Animator::Find(std::string_view stateName) const {
  for (const State& s : states_)
    if (s.name == stateName) return &s;
  return nullptr;
}

bool Animator::HasState(std::string_view stateName) const { return Find(stateName) != nullptr; }

void Animator::AddState(State state) {
  for (State& s : states_)
    if (s.name == state.name) {
      // Replacing in place keeps every index, so current_ stays valid if this very state is
      // playing.
      s = std::move(state);
      return;
    }
  states_.push_back(std::move(state));
}

// The state name isn't checked here; if it is still unknown when the trigger fires, Play logs it.
void Animator::AddTrigger(std::string trigger, std::string stateName) { triggers_[std::move(trigger)] = std::move(stateName); }

void Animator::Play(std::string_view stateName, float normalizedTime) {
  const State* s = Find(stateName);
  if (!s) {
    log::Warning("Animator on '{}' has no state '{}'; nothing played", gameObject().name, stateName);
    return;
  }
  // A fraction of the length becomes seconds: 0.5 of a 0.8 s state starts at 0.4 s. Negative
  // values start at 0.
  Enter(*s, std::max(0.0f, normalizedTime) * s->length);
}

void Animator::Enter(const State& s, float time) {
  // The index comes from the element's address, so s must be a reference into states_, never a
  // copy.
  current_ = static_cast<int>(&s - states_.data());
  time_ = time;
  finished_ = false;
  // A start past the end of a non-looping state shows its end pose. time_ itself keeps the full
  // value, and the next Update handles the end.
  Apply(s, s.length > 0.0f && !s.loop ? std::min(time_, s.length) : time_);
}

void Animator::SetTrigger(std::string_view trigger) {
  if (triggers_.find(trigger) == triggers_.end()) {
    log::Warning("Animator on '{}' has no trigger '{}'", gameObject().name, trigger);
    return;
  }
  // There is one slot, so a second trigger set before the next update replaces the first.
  pendingTrigger_ = std::string(trigger);
}

void Animator::ResetTrigger(std::string_view trigger) {
  if (pendingTrigger_ == trigger) pendingTrigger_.clear();
}

Animator::StateInfo Animator::GetCurrentState() const {
  StateInfo info;
  if (current_ < 0) return info;
  const State& s = states_[static_cast<std::size_t>(current_)];
  info.name = s.name;
  info.time = time_;
  info.length = s.length;
  // A state without length reports 1, as complete, instead of dividing by zero.
  info.normalizedTime = s.length > 0.0f ? time_ / s.length : 1.0f;
  info.finished = finished_;
  return info;
}

void Animator::Update() {
  if (!pendingTrigger_.empty()) {
    const auto it = triggers_.find(pendingTrigger_);
    // Cleared before Play so that a trigger fires once. The lookup is repeated here because the
    // triggers may have been replaced since SetTrigger checked the name.
    pendingTrigger_.clear();
    if (it != triggers_.end()) Play(it->second);
    return;  // the triggered state shows its first pose this frame
  }
  if (current_ < 0 || finished_) return;
  const TimeState& clock = RT().time();
  const float dt = (updateMode == UpdateMode::UnscaledTime ? clock.unscaledDeltaTime : clock.deltaTime) * speed;
  const State* s = &states_[static_cast<std::size_t>(current_)];
  time_ += dt;
  if (time_ >= s->length) {
    if (s->loop && s->length > 0.0f) {
      // time_ is left unwrapped so that normalizedTime can count passes: with length 0.5 and time_
      // 1.2 the pose is taken at 0.2 and normalizedTime is 2.4.
      Apply(*s, std::fmod(time_, s->length));
      return;
    }
    if (!s->next.empty()) {
      // The overshoot carries into the next state to keep the chain in time: reaching 0.52 in a
      // 0.5 s state enters the next at 0.02. It is capped at that state's length, so one update
      // makes at most one such move.
      const float over = time_ - s->length;
      if (const State* n = Find(s->next)) {
        Enter(*n, n->length > 0.0f ? std::min(over, n->length) : 0.0f);
        return;
      }
    }
    // Reached without a loop or a usable next state; AddState doesn't check `next`, so it may name
    // nothing. The end pose is applied once more below, and later updates return early without
    // writing to the objects.
    time_ = s->length;
    finished_ = true;
  }
  Apply(*s, time_);
}

// Tracks run in order, so a later one overrides an earlier one on the same property. A track whose
// object or needed component is absent has no effect.
void Animator::Apply(const State& s, float t) {
  for (const Track& track : s.tracks) {
    if (track.keys.empty()) continue;
    Object* o = AtPath(gameObject(), track.path);
    if (!o) continue;
    // The last key at or before t, and the one after it.
    auto after = std::upper_bound(track.keys.begin(), track.keys.end(), t, [](float x, const Key& k) { return x < k.time; });
    // Before the first key there is nothing at or before t, so the first key is held.
    const Key& held = after == track.keys.begin() ? *after : *(after - 1);
    Vec4 v = held.value;
    if (after != track.keys.begin() && after != track.keys.end()) {
      const Key& k0 = *(after - 1);
      const Key& k1 = *after;
      const float span = k1.time - k0.time;
      const float f = span > 0.0f ? (t - k0.time) / span : 1.0f;
      // With values 0 at 0 s and 10 at 0.5 s, t = 0.2 gives f = 0.4 and a value of 4.
      v = k0.value + (k1.value - k0.value) * f;
    }
    Transform& tr = o->transform();
    switch (track.property) {
      case Property::Position:
        // UI objects are placed by anchored position, so the z of the key is dropped for them.
        if (RectTransform* r = o->GetComponent<RectTransform>()) r->SetAnchoredPosition(Vec2(v.x, v.y));
        else tr.SetLocalPosition(Vec3(v.x, v.y, v.z));
        break;
      case Property::Rotation: tr.SetLocalEulerAngles(Vec3(v.x, v.y, v.z)); break;
      case Property::Scale: tr.SetLocalScale(Vec3(v.x, v.y, v.z)); break;
      case Property::Alpha:
        // A CanvasGroup takes precedence; the Graphic's own alpha is touched only when there is
        // none.
        if (CanvasGroup* g = o->GetComponent<CanvasGroup>()) g->alpha = v.x;
        else if (Graphic* gr = o->GetComponent<Graphic>()) gr->color.a = v.x;
        break;
      case Property::Color:
        if (Graphic* gr = o->GetComponent<Graphic>()) gr->color = Color(v.x, v.y, v.z, v.w);
        break;
      case Property::FillAmount:
        if (Image* img = o->GetComponent<Image>()) img->SetFillAmount(v.x);
        break;
      case Property::Sprite:
        // Sprites can't be blended, so this uses the held key and not v; the active flag below
        // does the same, which makes it switch exactly at a key.
        if (Image* img = o->GetComponent<Image>()) img->sprite = held.sprite;
        break;
      case Property::Active:
        if (o != &gameObject()) o->SetActive(held.value.x > 0.5f);
        break;
    }
  }
}

}  // namespace host
