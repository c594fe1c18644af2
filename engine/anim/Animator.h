#pragma once
// Animator: plays named states on its object. A state has a length in seconds and tracks, each
// keying one property of the object (or of a child by path, "Ring/Glow") over the state's time:
//   position  anchoredPosition (x, y) on a UI object, else the local position (x, y, z)
//   rotation  local Euler angles, degrees (x, y, z)
//   scale     local scale (x, y, z)
//   alpha     a CanvasGroup's alpha, else the Graphic's colour alpha
//   color     the Graphic's colour (r, g, b, a)
//   fillAmount an Image's fill amount
//   sprite    an Image's sprite (held from each key to the next)
//   active    whether a child is active (held; on when the value is above 0.5; the
//             animator's own object is left alone)
// Numbers are interpolated linearly between keys and held before the first and after the last.
// When a state reaches its end it loops, goes on to its `next` state, or holds its last pose.
//
// Play(name) enters a state at once and applies its first pose; SetTrigger(name) enters the
// state the trigger maps to at the next update. Time runs in Update on scaled time (or real time
// with updateMode UnscaledTime), × speed.
//
// States come from `controller`, a text resource holding JSON, read when the animator wakes:
//   {"defaultState": "Idle",
//    "states": [{"name": "FillAnim", "length": 0.5, "loop": false, "next": "Idle",
//                "tracks": [{"path": "", "property": "scale",
//                            "keys": [[0, [1, 1, 1]], [0.25, [1.2, 1.2, 1]], [0.5, [1, 1, 1]]]},
//                           {"property": "sprite", "keys": [[0, "Sprites/Glow"]]}]}],
//    "triggers": {"Fill": "FillAnim"}}
// and from code (AddState, AddTrigger). The default state is entered when the animator starts.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Sprite.h"

namespace host {

class Animator : public Component {
  HOST_COMPONENT(Animator)

 public:
  enum class UpdateMode : std::int32_t { Normal, UnscaledTime };
  enum class Property : std::int32_t { Position, Rotation, Scale, Alpha, Color, FillAmount, Sprite, Active };

  struct Key {
    float time = 0.0f;
    Vec4 value{0.0f};  // as many components as the property has
    host::Sprite sprite;
  };
  struct Track {
    std::string path;  // child path from the animator's object; empty for the object itself
    Property property = Property::Scale;
    std::vector<Key> keys;  // ascending time
  };
  struct State {
    std::string name;
    float length = 0.0f;
    bool loop = false;
    std::string next;
    std::vector<Track> tracks;
  };
  struct StateInfo {
    std::string name;  // empty when no state is playing
    float time = 0.0f;
    float length = 0.0f;
    float normalizedTime = 0.0f;  // time / length; counts passes when looping
    bool finished = false;        // a state without loop or next has reached its end
  };

  static void Describe(TypeBuilder<Animator>& b);

  AssetRef<TextAsset> controller;
  UpdateMode updateMode = UpdateMode::Normal;
  float speed = 1.0f;

  // Enters the state now (at normalizedTime of its length) and applies its pose. An unknown
  // name is logged and changes nothing.
  void Play(std::string_view stateName, float normalizedTime = 0.0f);
  StateInfo GetCurrentState() const;
  bool HasState(std::string_view stateName) const;
  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);

  void AddState(State state);
  void AddTrigger(std::string trigger, std::string stateName);
  void SetDefaultState(std::string stateName) { defaultState_ = std::move(stateName); }
  // Reads a controller's JSON (the form above), replacing the states; false with the problem in
  // error (nothing is replaced then).
  [[nodiscard]] bool LoadController(std::string_view json, std::string& error);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  const State* Find(std::string_view stateName) const;
  void Apply(const State& s, float t);
  void Enter(const State& s, float time);

  std::vector<State> states_;
  std::map<std::string, std::string, std::less<>> triggers_;
  std::string defaultState_;
  int current_ = -1;
  float time_ = 0.0f;
  bool finished_ = false;
  std::string pendingTrigger_;
};

EnumInfo HostEnumInfo(Animator::UpdateMode*);

}  // namespace host
