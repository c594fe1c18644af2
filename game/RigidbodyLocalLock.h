#pragma once
// RigidbodyLocalLock: zeroes chosen components of a body's velocity in the body's own frame, once
// per frame. The crane's trolley uses it to stop dead along the jib: the controller sets
// freezePositionX at the start of every physics step and clears it only in steps that drive the
// trolley, so the first frame after an undriven step removes the trolley's motion along its own X.
// Components whose flag is clear are left as they are.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Rigidbody.h"

class RigidbodyLocalLock : public host::Component {
  HOST_COMPONENT(RigidbodyLocalLock)
 public:
  static void Describe(host::TypeBuilder<RigidbodyLocalLock>& t);

  host::Ref<host::Rigidbody> mRigidbody;  // the body on the same object, looked up at Start
  bool freezePositionX = false;           // along the object's own X
  bool freezePositionY = false;           // along its own Y
  bool freezePositionZ = false;           // along its own Z

  void Start() override;
  void Update() override;

 private:
  bool warned_ = false;
};
