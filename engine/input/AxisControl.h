#pragma once
// How a person's hands reach the named axes: keys that run an axis the way a crane's step
// controller does (the drive ramps up while a key is held and back down once it is let go, so a
// tap nudges and a hold runs at full speed), a fine-control modifier that runs every axis at a
// fraction of its speed, and the shaping of an analogue stick (a dead zone round the centre, then
// a curve that is gentle near the centre and reaches full at the rim).

namespace host {

struct AxisControlSettings {
  float rampSeconds = 0.4f;  // from rest to full (and from full back to rest) with a key held or let go
  float fineFactor = 0.25f;  // share of full speed while fine control is held
};

// An axis value moved towards target at 1 ÷ rampSeconds per second, never past it.
float RampTowards(float value, float target, float dt, float rampSeconds);

// A stick's raw reading in -1..1 as the game should see it: 0 inside the dead zone, then a curve
// from 0 at its edge to ±1 at the rim, half linear and half cubic so small pushes give fine speeds.
float ShapeStick(float raw);
constexpr float kStickDeadZone = 0.15f;

}  // namespace host
