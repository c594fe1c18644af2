/*
 * Reads the current runtime's TimeState for components; only deltaTime(), unscaledDeltaTime() and
 * time() switch to the fixed-step values inside a physics step.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace host::Time {
namespace {
const TimeState& T() { return RT().time(); }
}  // namespace

float deltaTime() { return T().inPhysicsStep ? T().fixedDeltaTime : T().deltaTime; }
float unscaledDeltaTime() { return T().inPhysicsStep ? T().fixedDeltaTime : T().unscaledDeltaTime; }
float fixedDeltaTime() { return T().fixedDeltaTime; }
float timeScale() { return T().timeScale; }
void SetTimeScale(float scale) { RT().time().timeScale = std::max(0.0f, scale); }
float time() { return static_cast<float>(T().inPhysicsStep ? T().fixedTime : T().time); }
float unscaledTime() { return static_cast<float>(T().unscaledTime); }
float realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
// Subtracts as doubles before narrowing, so a small difference between two large times keeps its
// precision. It follows the frame's time even inside a physics step.
float timeSinceLevelLoad() { return static_cast<float>(T().time - T().sceneLoadTime); }
std::uint64_t frameCount() { return T().frameCount; }

}  // namespace host::Time
