#pragma once
// CostMarker: a pop-up marker on the play screen (a cost of damage, a completed zone). It drifts
// upwards and removes its own object after `lifetime` seconds of scaled time, since whoever puts
// it up never removes it.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

class CostMarker : public host::Component {
  HOST_COMPONENT(CostMarker)
 public:
  static void Describe(host::TypeBuilder<CostMarker>& t);

  float riseSpeed = 60.0f;  // canvas units per second upwards
  float lifetime = 1.0f;    // seconds before the marker removes itself

  float age = 0.0f;
  // At the end of its lifetime the object is put away (deactivated) for its owner to show again,
  // not destroyed: an effect shown over and over then makes no new objects.
  bool reuse = false;

  void Update() override;
};
