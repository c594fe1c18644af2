/*
 * Hangs the camera above the hook at a height taken from the trolley, looking straight down, with
 * the jib's horizontal direction as up. Follow works from the current transforms alone.
 */
#include "game/HookCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/scene/Camera.h"

HOST_DEFINE_TYPE(HookCamera, "HookCamera")

void HookCamera::Describe(host::TypeBuilder<HookCamera>& t) {
  t.Field("hook", &HookCamera::hook)
      .Field("trolley", &HookCamera::trolley)
      .Field("jib", &HookCamera::jib)
      .Field("belowTrolley", &HookCamera::belowTrolley)
      .Field("overHook", &HookCamera::overHook)
      .Field("minNear", &HookCamera::minNear);
}

void HookCamera::Follow() {
  if (!hook) return;
  const host::Vec3 h = hook->position();
  const float height = trolley ? trolley->position().y - belowTrolley : h.y + belowTrolley;
  host::Vec3 out = jib ? jib->right() : host::Vec3(0, 0, 1);
  out.y = 0.0f;
  if (glm::length(out) < 1e-4f) out = host::Vec3(0, 0, 1);  // a jib pointing straight up or down
  transform().SetPositionAndRotation(host::Vec3(h.x, height, h.z),
                                     host::LookRotation(host::Vec3(0, -1, 0), glm::normalize(out)));
  // With the trolley at y 20 and the hook at 10, height is 19.2 and the near plane 19.2 - 10 - 0.6
  // = 8.6 m; minNear takes over as the two close up.
  if (auto* cam = gameObject().GetComponent<host::Camera>()) cam->nearClipPlane = std::max(height - h.y - overHook, minNear);
}
