#pragma once
// The sway coach of the play screen: a gauge of the hook's swing and an assist that damps it.
//
// The player's setting, stored on the device: off (neither), coach (the gauge only, the default)
// or auto (the gauge, and the assist damps the swing whenever the player's hands are off the
// horizontal controls).
//
// The assist feeds the crane through its own axes. In each physics step, before the crane reads
// them, it adds its correction to "Yaw" and "Trolley"; after the step it puts back what the player
// had set, so whatever feeds the axes (keys, sticks, a timeline, a test) always finds its own
// values. It must therefore come before the crane in the scene. It adds nothing while the player's
// yaw or trolley input is outside its deadzone (it never fights the player), and the sums stay in
// the axes' range. Once the player lets go it waits for the boom to come to rest, and from then on
// it damps about that place, so the jib and trolley stay where the player left them. A hook or a
// load resting on something is left alone.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/SwayDamper.h"

class CraneController;
class Grabber;

class SwayAssist : public host::Component {
  HOST_COMPONENT(SwayAssist)
 public:
  enum class Mode { Off = 0, Coach = 1, Auto = 2 };
  static constexpr Mode kDefaultMode = Mode::Coach;

  static void Describe(host::TypeBuilder<SwayAssist>& t);

  host::Ref<CraneController> crane;  // scene
  host::Ref<host::Text> modeLabel;   // scene, optional: shows the mode on the HUD's switch

  Mode mode() const { return mode_; }
  // Applies and stores the setting.
  void SetMode(Mode m);
  // The HUD's switch: off, coach, auto, off, ...
  void CycleMode();
  static const char* ModeText(Mode m);
  // The stored setting; anything unknown reads as the default.
  static Mode StoredMode();

  // The correction added in the last physics step (0 when none).
  SwayDamper::Axes lastCorrection() const { return last_; }

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Restore();
  void ShowMode();

  Mode mode_ = kDefaultMode;
  SwayDamper damper_;
  SwayDamper::Axes last_;
  bool restorePending_ = false;
  bool holding_ = false;  // a place to damp about has been taken since the player let go
  float holdAngle_ = 0.0f, holdReach_ = 0.0f;
  float playerYaw_ = 0.0f, playerTrolley_ = 0.0f;
  int hook_ = 0;
  bool afterCrane_ = false;
};

// The gauge: a disc with a dot where the hook hangs, seen from above the trolley: up is the way
// the trolley runs out ("Trolley" positive), right the way the boom slews on a positive "Yaw". The
// dot reaches the rim at fullScale metres; the label gives how far the hook swings out (the
// swing's amplitude, not where it is this moment, so it does not read 0 as the hook rushes under
// the trolley) and the dot turns from calmColor to swingColor as that grows past calmBelow.
// Moving the trolley or the jib slowly the way the dot stands off (the key of that way held with
// fine control while the dot is out, let go as it comes back) catches the swing, so while the
// hook swings the label says to follow the dot slowly, and once the swing is under calmBelow that
// it is steady. Hidden (with the
// label) while the setting is off.
class SwayGauge : public host::Component {
  HOST_COMPONENT(SwayGauge)
 public:
  static void Describe(host::TypeBuilder<SwayGauge>& t);

  host::Ref<CraneController> crane;  // scene
  host::Ref<SwayAssist> assist;      // scene; without it the gauge always shows
  host::Ref<host::RectTransform> dial;  // scene: the disc, hidden while the setting is off
  host::Ref<host::RectTransform> dot;   // scene: a child of the dial
  host::Ref<host::Text> label;          // scene, optional
  float fullScale = 2.0f;               // metres of swing at the dial's rim
  float calmBelow = 0.15f;              // metres of swing under which the hook counts as steady
  host::Color calmColor{0.45f, 0.85f, 0.45f, 1.0f};
  host::Color swingColor{0.95f, 0.35f, 0.25f, 1.0f};

  // The swing last shown: across (the "Yaw" way) and along (the "Trolley" way), metres.
  host::Vec2 reading() const { return reading_; }
  // How far the hook swings out, as the label shows it (m).
  float amplitude() const { return amplitude_; }
  bool calm() const { return amplitude_ < calmBelow; }
  // The label: the swing and what to do about it.
  static std::string Format(float metres, bool calm);

  void LateUpdate() override;

 private:
  host::Vec2 reading_{0.0f};
  float amplitude_ = 0.0f;
};
