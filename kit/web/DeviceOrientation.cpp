/*
 * Keeps one process-wide orientation state, made of the current values and a bounded log of setter
 * calls. Each setter stores its value first and then appends a Call, so a getter and the newest
 * log entry agree. Setting the same value twice is logged twice, since nothing compares old with
 * new. No display is touched.
 */
#include "kit/web/DeviceOrientation.h"

#include <deque>

namespace Tavrel::Lumbrix {

namespace {

// These initial values are also what Reset restores, because it assigns a freshly built
// OrientationState.
struct OrientationState {
  DeviceOrientation::Orientation orientation = DeviceOrientation::Orientation::LandscapeLeft;
  bool left = true;
  bool right = true;
  std::deque<DeviceOrientation::Call> calls;
};

OrientationState& State() {
  // Built on first use, so a caller running during static initialisation still finds a constructed
  // state.
  static OrientationState state;
  return state;
}

void Record(const DeviceOrientation::Call& call) {
  auto& calls = State().calls;
  // Append, then trim from the front: with 64 calls held, the 65th pushes out the oldest and the
  // order stays oldest first.
  calls.push_back(call);
  while (calls.size() > DeviceOrientation::kRecordedCalls) calls.pop_front();
}

const char* Name(DeviceOrientation::Orientation o) {
  switch (o) {
    case DeviceOrientation::Orientation::Portrait: return "Portrait";
    case DeviceOrientation::Orientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case DeviceOrientation::Orientation::LandscapeLeft: return "LandscapeLeft";
    case DeviceOrientation::Orientation::LandscapeRight: return "LandscapeRight";
    case DeviceOrientation::Orientation::AutoRotation: return "AutoRotation";
  }
  return "?";
}

}  // namespace

void DeviceOrientation::SetOrientation(Orientation o) {
  State().orientation = o;
  Record({Call::Kind::SetOrientation, o, false});
}

DeviceOrientation::Orientation DeviceOrientation::orientation() { return State().orientation; }

void DeviceOrientation::SetAutorotateToLandscapeLeft(bool allowed) {
  State().left = allowed;
  // The orientation is unused for a switch call; LandscapeLeft equals Call's default, so entries
  // compare equal to a Call built from just kind and allowed.
  Record({Call::Kind::AutorotateToLandscapeLeft, Orientation::LandscapeLeft, allowed});
}

bool DeviceOrientation::autorotateToLandscapeLeft() { return State().left; }

void DeviceOrientation::SetAutorotateToLandscapeRight(bool allowed) {
  State().right = allowed;
  Record({Call::Kind::AutorotateToLandscapeRight, Orientation::LandscapeLeft, allowed});
}

bool DeviceOrientation::autorotateToLandscapeRight() { return State().right; }

std::vector<DeviceOrientation::Call> DeviceOrientation::calls() {
  // Returns a copy, so later setters or ClearCalls don't disturb a caller's list.
  return {State().calls.begin(), State().calls.end()};
}

// Empties the log only; the orientation and both switches keep their values.
void DeviceOrientation::ClearCalls() { State().calls.clear(); }

void DeviceOrientation::Reset() { State() = OrientationState{}; }

std::string DeviceOrientation::Describe(const Call& call) {
  switch (call.kind) {
    case Call::Kind::SetOrientation: return std::string("orientation=") + Name(call.orientation);
    case Call::Kind::AutorotateToLandscapeLeft: return std::string("autorotateToLandscapeLeft=") + (call.allowed ? "true" : "false");
    case Call::Kind::AutorotateToLandscapeRight: return std::string("autorotateToLandscapeRight=") + (call.allowed ? "true" : "false");
  }
  return "?";
}

}  // namespace Tavrel::Lumbrix
