#pragma once
// DeviceOrientation: the screen's orientation setting and its auto-rotation switches, process-wide.
// On a phone they would drive the display; the desktop window does not rotate, so here they only
// keep their values and a record of the calls made, which tests read to see what a screen asked
// for and in which order.

#include <cstdint>
#include <string>
#include <vector>


namespace Tavrel::Lumbrix {

class DeviceOrientation {
 public:
  DeviceOrientation() = delete;

  enum class Orientation : std::int32_t { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

  // One call, as recorded.
  struct Call {
    enum class Kind { SetOrientation, AutorotateToLandscapeLeft, AutorotateToLandscapeRight };
    Kind kind = Kind::SetOrientation;
    Orientation orientation = Orientation::LandscapeLeft;  // SetOrientation
    bool allowed = false;                                  // the auto-rotation switches
    friend bool operator==(const Call&, const Call&) = default;
  };

  // The most recent calls kept in the record; older ones are dropped.
  static constexpr std::size_t kRecordedCalls = 64;

  static void SetOrientation(Orientation orientation);
  static Orientation orientation();
  static void SetAutorotateToLandscapeLeft(bool allowed);
  static bool autorotateToLandscapeLeft();
  static void SetAutorotateToLandscapeRight(bool allowed);
  static bool autorotateToLandscapeRight();

  // The recorded calls, oldest first.
  static std::vector<Call> calls();
  static void ClearCalls();
  // Landscape-left with both landscape switches on (how the game starts), record empty.
  static void Reset();

  // "orientation=LandscapeLeft", "autorotateToLandscapeRight=true": for logs and test messages.
  static std::string Describe(const Call& call);
};

}  // namespace Tavrel::Lumbrix
