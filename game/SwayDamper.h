#pragma once
// SwayDamper: takes the swing out of the hook by running the trolley and slewing the boom towards
// it. Moving the point of suspension at a speed in proportion to the hook's offset from under it
// (towards the hook) drains the swing's energy, as a crane driver "chases" a swinging load. The
// autopilot damps with it over its targets and the player's sway assist with it when the player's
// hands are off the horizontal controls.
//
// The crane's controls are exclusive (the boom slews only while the trolley input stays at or
// under its cutoff), so one axis damps at a time: the one whose swing holds more energy, kept until
// the other's is clearly larger.

#include "engine/core/Math.h"

class CraneController;

// The hook's swing as seen from the trolley, measured from the crane's bodies.
struct Swing {
  host::Vec3 pivot{0.0f};    // the mast, on the ground plane
  host::Vec3 radial{1, 0, 0};  // flat unit vector from the mast out along the jib
  host::Vec3 tangent{0, 0, 1};  // flat unit vector across the jib, the way the angle round the mast grows
  float reach = 1.0f;        // the trolley's distance from the mast, at least 1 m
  // The hook's offset from under the trolley, and its speed relative to the trolley (m, m/s).
  host::Vec3 offset{0.0f}, velocity{0.0f};  // flat, in the world
  float radialOffset = 0.0f, tangentOffset = 0.0f;
  float radialSpeed = 0.0f, tangentSpeed = 0.0f;
  float angleRate = 0.0f;    // the boom's turn, rad/s, in the angle's sense
  float period = 1.0f;       // the swing's period for the hanging length, s
  float omega = 1.0f;        // 2π / period
  // The offset along the crane's controls: in the way a positive "Trolley" input moves the
  // trolley, and in the way a positive "Yaw" input moves it (m).
  float alongTrolley = 0.0f, alongYaw = 0.0f;
  // Which way a positive input moves the trolley: +1 out along the jib (reach grows), -1 in; and
  // +1 when a positive "Yaw" turns the jib the way the angle grows, -1 the other way.
  float trolleyOut = 1.0f, yawTurn = -1.0f;

  float size() const;        // the offset's length, m
  // How far the hook swings out: the offset it would reach if all of its motion relative to the
  // trolley went into the swing (m). Unlike the offset it does not fall to 0 as the hook passes
  // under the trolley at full speed.
  float amplitude() const;
};

// Reads the swing of the crane's hook; false when the crane has no boom, trolley or hook body.
bool MeasureSwing(const CraneController& crane, Swing& out);

class SwayDamper {
 public:
  // Measured on the shipped crane: trolley speed per unit of input with a load on the hook (about
  // 1.45 m/s at full input). The slew's is the crane's own (slewRatePerInput).
  static constexpr float kTrolleySpeedPerInput = 1.45f;

  struct Axes {
    float yaw = 0.0f, trolley = 0.0f;
  };

  // Speed of the point of suspension per metre of offset, 1/s.
  static float Gain(const Swing& s) { return 1.2f * s.omega; }

  // The inputs that damp the swing this frame. radialError and arcError (m, along and across the
  // jib) are a way still to go: both creep towards it as they damp, and it counts with the swing
  // when the axis is chosen. Zero holds the trolley where it is. Yaw stays in -1..1; the trolley
  // stays within the crane's trolley-only cutoff (or just over its deadzone, were that higher).
  Axes Damp(const CraneController& crane, const Swing& s, float radialError = 0.0f, float arcError = 0.0f);

  // Slew input (in the angle's sense; the "Yaw" axis takes its negative) that holds the boom's
  // turn at wantedRate, rad/s; 0 wanted brakes the boom to a stop.
  static float SlewInput(const CraneController& crane, float wantedRate, float angleRate);

 private:
  int axis_ = 0;  // 0: the trolley damps the swing along the jib, 1: the boom across it
};
