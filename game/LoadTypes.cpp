// Component types of the loads, the hook's grabber and the delivery zones.
#include "engine/core/TypeInfo.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/Grabber.h"

void RegisterLoadTypes() {
  host::RegisterType<Grabber>();
  host::RegisterType<Grabbable>();
  host::RegisterType<DropTarget>();
}
