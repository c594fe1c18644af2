#pragma once
// HookCamera: looks straight down on the hook from just under the trolley, so what is under the
// hook in the picture's centre is under it in the world (no parallax). The camera stays directly
// above the hook as it swings, the hook always at the centre of the picture, and turns with the
// jib: the top of the picture points out along the jib, so running the trolley out moves the
// world down the picture and slewing moves it sideways. The hoist cable runs from the trolley
// down past the camera to the hook: its near plane is kept just above the hook, so the cable is
// cut away rather than drawn as a wedge filling the picture.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

class HookCamera : public host::Component {
  HOST_COMPONENT(HookCamera)
 public:
  static void Describe(host::TypeBuilder<HookCamera>& t);

  // ---- scene ----
  host::Ref<host::Transform> hook;
  host::Ref<host::Transform> trolley;  // the camera hangs at its height
  host::Ref<host::Transform> jib;      // its +X points out along the jib

  // ---- fixed ----
  float belowTrolley = 0.8f;   // metres under the trolley's centre
  float overHook = 0.6f;       // metres above the hook's centre where the picture begins
  float minNear = 0.2f;        // metres; the nearest the near plane comes

  // Places the camera for the hook, trolley and jib as they are now.
  void Follow();
  void LateUpdate() override { Follow(); }
};
