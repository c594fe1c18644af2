#pragma once
// PlumbLine: a thin line straight down from what hangs on the hook (the held load, else the hook)
// to whatever solid is under it, and a ring on that surface the size of the hanging thing's
// footprint: where it would come down if let go now. The cast leaves out the crane's own tree
// and the held load; it starts from the hanging thing's centre.

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Bounds.h"
#include "engine/scene/LineRenderer.h"
#include "game/Grabber.h"

class PlumbLine : public host::Component {
  HOST_COMPONENT(PlumbLine)
 public:
  static void Describe(host::TypeBuilder<PlumbLine>& t);

  // ---- scene ----
  host::Ref<Grabber> grabber;            // whose held load hangs; none: the hook alone
  host::Ref<host::Transform> hook;       // what hangs when nothing is held
  host::Ref<host::Transform> crane;      // the crane's root, never hit
  host::Ref<host::LineRenderer> line;    // two points, world space
  host::Ref<host::LineRenderer> ring;    // a closed loop, world space

  // ---- fixed ----
  float hookRadius = 0.5f;     // metres; the ring's size under the bare hook
  float ringLift = 0.04f;      // metres above the surface, clear of it
  float maxDrop = 80.0f;       // metres looked down
  static constexpr int kRingPoints = 33;

  // The object that hangs now: the held load's, else the hook's.
  host::Object* Hanging() const;
  // Where the hanging thing's centre would come to rest straight below (the top of what is
  // under it), none when nothing solid is below within maxDrop.
  std::optional<host::Vec3> LandingPoint() const;

  void LateUpdate() override;

 private:
  std::optional<host::Vec3> LandingBelow(const host::Object& hanging, const std::optional<host::Bounds>& solid) const;
  // Kept from frame to frame so a steady frame allocates nothing.
  mutable std::vector<const host::Transform*> leaveOut_;
  std::vector<host::Vec3> linePoints_, ringPoints_;
};
