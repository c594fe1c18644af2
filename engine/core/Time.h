#pragma once
// Time as the components see it. Values are those of the frame in progress; inside a physics step
// deltaTime reads the fixed step length (as a per-step hook expects).

#include <cstdint>

namespace host {

struct TimeState {
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;   // seconds per physics step
  float maximumDeltaTime = 0.1f;  // scaled time one frame may feed to physics (bounds the steps)
  float deltaTime = 0.0f;         // scaled frame time
  float unscaledDeltaTime = 0.0f;
  double time = 0.0;              // scaled seconds since start
  double unscaledTime = 0.0;      // real seconds since start (the frame's start)
  double realtimeSinceStartup = 0.0;
  double sceneLoadTime = 0.0;     // `time` when the active scene was loaded
  double fixedTime = 0.0;         // scaled time of the current/last physics step
  std::uint64_t frameCount = 0;
  std::uint64_t physicsStepCount = 0;
  bool inPhysicsStep = false;
};

// Read access for components; the current runtime's values.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
float timeScale();
void SetTimeScale(float scale);  // clamped at 0 from below
float time();
float unscaledTime();
float realtimeSinceStartup();
float timeSinceLevelLoad();
std::uint64_t frameCount();
}  // namespace Time

}  // namespace host
