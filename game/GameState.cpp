/*
 * Gathers the areas of the game and the kit behind two calls: one registers their component types,
 * the other returns their state to its start. It also holds the developer flag, which the reset
 * turns off. The area functions are declared by hand below, so a renamed one shows up when
 * linking, not when compiling.
 */
#include "game/GameState.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/UiLayerTypes.h"
#include "engine/scene/SceneTypes.h"
#include "game/TitleCraneIdle.h"
#include "game/TweenX.h"
#include "kit/tweens/UITweener_LX.h"

// Each area of the game and kit registers its own component types and resets its own state.
void RegisterProgressTypes();
// Nothing finds an area by itself: a new one needs its declaration here and its call in the
// matching function below.
void ResetProgressState();
void RegisterRoutineTypes();
void ResetRoutineState();
void RegisterCraneTypes();
void ResetCraneState();
void ResetPlatformState();
void RegisterWidgetTypes();
void RegisterLevelTypes();
void RegisterLoadTypes();
void RegisterSceneryTypes();
void RegisterMenuTypes();
void ResetMenuState();
namespace Tavrel::Lumbrix {
// These must be declared inside the kit's namespace, or the linker would look for global functions
// instead.
void RegisterAccountTypes();
void ResetAccountState();
void RegisterKitUiTypes();
void ResetKitUiState();
void RegisterWebTypes();
void ResetWebState();
void RegisterAdTypes();
void ResetAdState();
}  // namespace Tavrel::Lumbrix

void RegisterGameTypes() {
  // The runtime's own component types first: content uses them beside the game's.
  host::RegisterPhysicsTypes();
  host::RegisterAudioTypes();
  host::RegisterSceneTypes();
  host::RegisterUiLayerTypes();

  RegisterProgressTypes();
  RegisterRoutineTypes();
  RegisterCraneTypes();
  RegisterWidgetTypes();
  RegisterLevelTypes();
  RegisterLoadTypes();
  RegisterSceneryTypes();
  RegisterMenuTypes();
  Tavrel::Lumbrix::RegisterAccountTypes();
  Tavrel::Lumbrix::RegisterKitUiTypes();
  Tavrel::Lumbrix::RegisterWebTypes();
  Tavrel::Lumbrix::RegisterAdTypes();
  Tavrel::Lumbrix::RegisterKitTweenTypes();
  RegisterTweenXType();
  host::RegisterType<TitleCraneIdle>();
}

namespace {
// A plain bool without locking, so set and read it on one thread.
bool gDeveloperMode = false;
}  // namespace

bool DeveloperMode() { return gDeveloperMode; }
void SetDeveloperMode(bool on) { gDeveloperMode = on; }

// State that an area adds later survives this call unless that area's own reset clears it.
void ResetGameState() {
  gDeveloperMode = false;
  ResetProgressState();
  ResetRoutineState();
  ResetCraneState();
  ResetPlatformState();
  ResetMenuState();
  Tavrel::Lumbrix::ResetAccountState();
  Tavrel::Lumbrix::ResetKitUiState();
  Tavrel::Lumbrix::ResetWebState();
  Tavrel::Lumbrix::ResetAdState();
}
