#pragma once
// TitleCraneIdle: the title screen's crane slews its boom slowly to one side and back, pausing at
// each end, so the first picture of the game is a working site rather than a still. Purely
// decorative: it turns a transform, there is no physics behind it.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

class TitleCraneIdle : public host::Component {
  HOST_COMPONENT(TitleCraneIdle)
 public:
  static void Describe(host::TypeBuilder<TitleCraneIdle>& t);

  host::Ref<host::Transform> boom;  // what slews (about its local up axis)
  float sweepDegrees = 35.0f;       // each side of the starting heading
  float sweepSeconds = 6.0f;        // one side to the other, scaled time
  float pauseSeconds = 1.5f;        // rest at each end

  // The boom's heading relative to where it started, in degrees.
  float heading() const { return heading_; }

  void Start() override;

 private:
  static host::Routine Sweep(host::Ref<TitleCraneIdle> self);
  void SetHeading(float degrees);

  host::Quat startRotation_{1, 0, 0, 0};
  float heading_ = 0.0f;
};
