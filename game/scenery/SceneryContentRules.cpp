/*
 * Collects faults in scenery components from the object trees the content checker passes in.
 * AddSceneryContentRules registers a callback that starts CheckObject at each root, and
 * CheckObject tests an object before recursing into its children. Faults are appended to the
 * caller's list, so one run can report several of them.
 */
#include "game/scenery/SceneryContentRules.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/ContentCheck.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/scenery/CollisionSound.h"
#include "game/scenery/SimpleWaypointMover.h"

namespace {

// The object's names from the root of its file down, as the loader's own errors name objects.
std::string PathOf(const host::Object& o) {
  std::vector<const std::string*> names;
  // The walk climbs from the object to the root, so the names are joined in reverse: a cab under a
  // train reads "train/cab".
  for (const host::Transform* t = &o.transform(); t; t = t->parent()) names.push_back(&t->gameObject().name);
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += **it;
  }
  return out;
}

void CheckObject(const std::string& file, const host::Object& o, std::vector<host::ContentError>& out) {
  for (const SimpleWaypointMover* mover : o.GetComponents<SimpleWaypointMover>()) {
    if (mover->waypoints.empty()) {
      out.push_back({file, PathOf(o), "waypoints", "SimpleWaypointMover.waypoints is empty: the route needs at least one waypoint"});
      continue;
    }
    // Each empty entry gets its own error: holes at 0 and 2 report both waypoints[0] and
    // waypoints[2].
    for (std::size_t i = 0; i < mover->waypoints.size(); ++i)
      if (!mover->waypoints[i])
        out.push_back({file, PathOf(o), fmt::format("waypoints[{}]", i),
                       fmt::format("SimpleWaypointMover.waypoints[{}] names no object", i)});
  }
  if (o.GetComponent<CollisionSound>() && !o.GetComponent<host::AudioSource>())
    out.push_back({file, PathOf(o), "", "CollisionSound needs an AudioSource on the same object"});
  for (const host::Transform* child : o.transform().children()) CheckObject(file, child->gameObject(), out);
}

}  // namespace

void AddSceneryContentRules() {
  host::AddContentRule([](const std::string& file, host::Object& root, std::vector<host::ContentError>& out) {
    CheckObject(file, root, out);
  });
}
