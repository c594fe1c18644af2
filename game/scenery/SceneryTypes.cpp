// Component types of the scenery, structures and obstacles.
#include "engine/core/TypeInfo.h"
#include "game/scenery/CollidableScenery.h"
#include "game/scenery/CollisionSound.h"
#include "game/scenery/CraneCollider.h"
#include "game/scenery/DestructibleStructure.h"
#include "game/scenery/DontKillMe.h"
#include "game/scenery/KillMe.h"
#include "game/scenery/MovingObstacle.h"
#include "game/scenery/SendCollisionMessage.h"
#include "game/scenery/SimpleWaypointMover.h"

// A new scenery component needs its header included above and its own line here. What content can
// set on a component, or send to it by name, is listed in that class's Describe, as in
// SimpleWaypointMover.
void RegisterSceneryTypes() {
  host::RegisterType<CollidableScenery>();
  host::RegisterType<CraneCollider>();
  host::RegisterType<DestructibleStructure>();
  host::RegisterType<SimpleWaypointMover>();
  host::RegisterType<MovingObstacle>();
  host::RegisterType<SendCollisionMessage>();
  host::RegisterType<CollisionSound>();
  host::RegisterType<KillMe>();
  host::RegisterType<DontKillMe>();
}
