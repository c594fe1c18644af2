/*
 * Moves its object upwards with the frame time and, once its age reaches the lifetime, deactivates
 * or destroys it.
 */
#include "game/CostMarker.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

HOST_DEFINE_TYPE(CostMarker, "CostMarker")

void CostMarker::Describe(host::TypeBuilder<CostMarker>& t) {
  t.Field("riseSpeed", &CostMarker::riseSpeed).Field("lifetime", &CostMarker::lifetime).Field("age", &CostMarker::age);
}

void CostMarker::Update() {
  const float dt = host::Time::deltaTime();
  age += dt;
  transform().Translate(host::Vec3(0.0f, riseSpeed * dt, 0.0f));
  if (age < lifetime) return;
  // age keeps its value, so an object reactivated without resetting it is put away again at the
  // next update.
  if (reuse) gameObject().SetActive(false);
  else host::Runtime::Current()->Destroy(&gameObject());
}
