// Component types and process-wide state of the drivable crane, its hook, sounds and cameras.
#include "engine/core/TypeInfo.h"
#include "game/CameraController.h"
#include "game/Compass.h"
#include "game/CraneAudio.h"
#include "game/CraneController.h"
#include "game/DropDude.h"
#include "game/HookCamera.h"
#include "game/KnockEffects.h"
#include "game/ObjectiveGuide.h"
#include "game/OrbitCamera.h"
#include "game/PlumbLine.h"
#include "game/RigidbodyLocalLock.h"
#include "game/RopeCollider.h"
#include "game/SiteCamera.h"

// Hands the host each component type by its C++ type, not by a string, so a class that is renamed
// or removed stops this from compiling. The order of the calls carries no data from one to the
// next. A new component of this group needs its own line here; KnockListener and KnockDebris have
// theirs although no included header is named after them.
void RegisterCraneTypes() {
  host::RegisterType<CraneController>();
  host::RegisterType<RigidbodyLocalLock>();
  host::RegisterType<DropDude>();
  host::RegisterType<RopeCollider>();
  host::RegisterType<CraneAudio>();
  host::RegisterType<CameraController>();
  host::RegisterType<HookCamera>();
  host::RegisterType<OrbitCamera>();
  host::RegisterType<SiteCamera>();
  host::RegisterType<PlumbLine>();
  host::RegisterType<ObjectiveGuide>();
  host::RegisterType<Compass>();
  host::RegisterType<KnockEffects>();
  host::RegisterType<KnockListener>();
  host::RegisterType<KnockDebris>();
}

// The active-camera slot back to none.
void ResetCraneState() { CameraController::ResetCurrentCam(); }
