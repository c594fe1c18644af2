#pragma once
// AnimationCurve: a keyframed curve evaluated by cubic Hermite interpolation between neighbouring
// keys, the way easing curves and animation tracks are authored. Tangents are slopes (value per
// unit of time); an infinite tangent on either side of a segment holds the left key's value over
// it (a step). Before the first key the curve holds the first value, after the last the last.
//
// Content form: {"keys": [[time, value, inTangent, outTangent], ...]} with keys in ascending time
// ([time, value] alone gives flat tangents); an empty list is a curve with no keys.

#include <vector>

#include "engine/core/TypeInfo.h"

namespace host {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // The straight line from (t0, v0) to (t1, v1); Linear(0, 0, 1, 1) maps every t in 0..1 to t.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: slow start, slow finish.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // 0 for a curve with no keys.
  float Evaluate(float t) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Inserts keeping the keys ordered by time; a key at an existing time replaces it.
  void AddKey(const Keyframe& key);
  void SetKeys(std::vector<Keyframe> keys);

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;
  static const CustomOps& HostCustomOps();

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace host
