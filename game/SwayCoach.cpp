#include "game/SwayCoach.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Image.h"
#include "game/ControlSettings.h"
#include "game/CraneController.h"
#include "game/ProgressKeys.h"

HOST_DEFINE_TYPE(SwayAssist, "SwayAssist")
HOST_DEFINE_TYPE(SwayGauge, "SwayGauge")

namespace {
constexpr const char* kYaw = "Yaw";
constexpr const char* kTrolley = "Trolley";
// The jib tip's speed under which the boom counts as at rest, m/s.
constexpr float kRestingSpeed = 0.05f;
// The gap under the hook or its load, m, below which it rests on what is there.
constexpr float kResting = 0.1f;
// How far (m) the assist may take the trolley or the jib from where the player left them.
constexpr float kHoldBand = 0.3f;
}  // namespace

// ---------------------------------------------------------------- SwayAssist

void SwayAssist::Describe(host::TypeBuilder<SwayAssist>& t) {
  t.Field("crane", &SwayAssist::crane)
      .Field("modeLabel", &SwayAssist::modeLabel)
      .Message("CycleMode", &SwayAssist::CycleMode);
}

const char* SwayAssist::ModeText(Mode m) {
  switch (m) {
    case Mode::Off: return "Sway assist: off";
    case Mode::Coach: return "Sway assist: coach";
    case Mode::Auto: return "Sway assist: auto";
  }
  return "";
}

SwayAssist::Mode SwayAssist::StoredMode() {
  const int stored = ControlSettings::Current().swayAssist;
  if (stored < static_cast<int>(Mode::Off) || stored > static_cast<int>(Mode::Auto)) return kDefaultMode;
  return static_cast<Mode>(stored);
}

void SwayAssist::SetMode(Mode m) {
  mode_ = m;
  // A replay's switches are shown, not the player's to keep.
  if (!ControlSettings::overridden()) host::Prefs().SetInt(ProgressKeys::kSwayAssist, static_cast<int>(m));
  ShowMode();
}

void SwayAssist::CycleMode() { SetMode(static_cast<Mode>((static_cast<int>(mode_) + 1) % 3)); }

void SwayAssist::ShowMode() {
  if (host::Text* text = modeLabel.get()) text->text = ModeText(mode_);
}

void SwayAssist::Start() {
  mode_ = StoredMode();
  ShowMode();
  hook_ = host::RT().AddAfterPhysicsStep([this] { Restore(); });
  // Physics steps run the components in creation order. After the crane, the correction would
  // reach it a step late and the player's own values would be lost.
  const std::vector<host::Component*>& all = host::RT().components();
  const auto me = std::find(all.begin(), all.end(), this);
  const auto them = std::find(all.begin(), all.end(), static_cast<host::Component*>(crane.get()));
  afterCrane_ = crane && them < me;
  if (afterCrane_)
    host::log::Error("SwayAssist on '{}' comes after the crane in its scene; the assist does nothing", gameObject().name);
}

void SwayAssist::OnDisable() { Restore(); }

void SwayAssist::OnDestroy() {
  if (hook_) host::RT().RemoveAfterPhysicsStep(hook_);
  hook_ = 0;
}

void SwayAssist::Restore() {
  if (!restorePending_) return;
  restorePending_ = false;
  host::InputState& in = host::RT().input();
  in.SetAxis(kYaw, playerYaw_);
  in.SetAxis(kTrolley, playerTrolley_);
}

void SwayAssist::FixedUpdate() {
  last_ = {};
  const CraneController* c = crane.get();
  if (mode_ != Mode::Auto || !c) {
    holding_ = false;
    return;
  }
  if (afterCrane_) return;

  host::InputState& in = host::RT().input();
  const float yaw = in.GetAxis(kYaw), trolley = in.GetAxis(kTrolley);
  // The player's hands are on the horizontal controls: theirs alone.
  if (std::fabs(yaw) > c->yawDeadzone || std::fabs(trolley) > c->trolleyDeadzone) {
    holding_ = false;
    return;
  }
  // A hook, or the load on it, that rests on something is not swinging, whatever the cable's
  // slant: pushing the boom or trolley then only strains the cable, and it lurches when let go.
  if (c->ClearanceBelow() < kResting) {
    holding_ = false;
    return;
  }
  Swing swing;
  if (!MeasureSwing(*c, swing)) return;
  const float angle = std::atan2(swing.radial.z, swing.radial.x);
  if (!holding_) {
    // The boom runs on a little after its key is let go; where it comes to rest is where the
    // player meant it to be, so that is the place the damping keeps.
    if (std::fabs(swing.angleRate) * swing.reach > kRestingSpeed) return;
    holding_ = true;
    holdAngle_ = angle;
    holdReach_ = swing.reach;
  }
  const float arcError = std::remainder(holdAngle_ - angle, 2.0f * glm::pi<float>()) * swing.reach;
  const float radialError = holdReach_ - swing.reach;
  last_ = damper_.Damp(*c, swing, radialError, arcError);
  // Small nudges only: a correction that would take the trolley or the jib further than kHoldBand
  // from the held place is left out (the way back is always open), so the hook stays over what the
  // player put it over while the swing is taken out.
  if (std::fabs(radialError) >= kHoldBand && last_.trolley * swing.trolleyOut * radialError < 0.0f) last_.trolley = 0.0f;
  if (std::fabs(arcError) >= kHoldBand && last_.yaw * swing.yawTurn * arcError < 0.0f) last_.yaw = 0.0f;
  if (last_.yaw == 0.0f && last_.trolley == 0.0f) return;
  playerYaw_ = yaw;
  playerTrolley_ = trolley;
  restorePending_ = true;
  in.SetAxis(kYaw, std::clamp(yaw + last_.yaw, -1.0f, 1.0f));
  in.SetAxis(kTrolley, std::clamp(trolley + last_.trolley, -1.0f, 1.0f));
}

// ---------------------------------------------------------------- SwayGauge

void SwayGauge::Describe(host::TypeBuilder<SwayGauge>& t) {
  t.Field("crane", &SwayGauge::crane)
      .Field("assist", &SwayGauge::assist)
      .Field("dial", &SwayGauge::dial)
      .Field("dot", &SwayGauge::dot)
      .Field("label", &SwayGauge::label)
      .Field("fullScale", &SwayGauge::fullScale)
      .Field("calmBelow", &SwayGauge::calmBelow)
      .Field("calmColor", &SwayGauge::calmColor)
      .Field("swingColor", &SwayGauge::swingColor);
}

namespace {

// The label into a buffer on the stack (the longest is some thirty characters).
struct GaugeLine {
  char text[64];
  std::size_t size;
  GaugeLine(float metres, bool calm) {
    const auto r = fmt::format_to_n(text, sizeof text, "Sway {:.1f} m\n{}", metres, calm ? "steady" : "follow the dot slowly");
    size = std::min(r.size, sizeof text);
  }
  std::string_view view() const { return {text, size}; }
};

}  // namespace

std::string SwayGauge::Format(float metres, bool calm) { return std::string(GaugeLine(metres, calm).view()); }

void SwayGauge::LateUpdate() {
  const bool shown = !assist || assist->mode() != SwayAssist::Mode::Off;
  host::RectTransform* d = dial.get();
  if (d && d->gameObject().activeSelf() != shown) d->gameObject().SetActive(shown);
  if (host::Text* text = label.get(); text && text->gameObject().activeSelf() != shown) text->gameObject().SetActive(shown);
  if (!shown) return;

  Swing swing;
  if (const CraneController* c = crane.get(); c && MeasureSwing(*c, swing)) {
    reading_ = host::Vec2(swing.alongYaw, swing.alongTrolley);
    amplitude_ = swing.amplitude();
    // A hook, or the load on it, resting on something is not swinging, whatever the cable's slant
    // (looked at only when there is a reading: the cast down costs).
    if (amplitude_ > 0.05f && c->ClearanceBelow() < kResting) {
      reading_ = host::Vec2(0.0f);
      amplitude_ = 0.0f;
    }
  }
  const float size = amplitude_;
  // Set only when it reads otherwise: a frame's label costs no allocation.
  if (host::Text* text = label.get()) {
    const GaugeLine line(size, calm());
    if (text->text != line.view()) text->text.assign(line.view());
  }

  host::RectTransform* p = dot.get();
  if (!d || !p) return;
  // The dot's centre stays inside the rim.
  const float rim = std::max(0.0f, 0.5f * (std::min(d->rect().width, d->rect().height) - p->rect().width));
  const float scale = fullScale > 0.0f ? rim / fullScale : 0.0f;
  host::Vec2 at = reading_ * scale;
  if (glm::length(at) > rim && glm::length(at) > 0.0f) at *= rim / glm::length(at);
  p->SetAnchoredPosition(at);
  if (host::Image* image = p->gameObject().GetComponent<host::Image>()) {
    const float swingFrom = std::max(calmBelow, 0.0f), swingAt = std::max(0.5f * fullScale, swingFrom + 0.01f);
    const float k = std::clamp((size - swingFrom) / (swingAt - swingFrom), 0.0f, 1.0f);
    image->color = host::Color(calmColor.r + (swingColor.r - calmColor.r) * k, calmColor.g + (swingColor.g - calmColor.g) * k,
                               calmColor.b + (swingColor.b - calmColor.b) * k, calmColor.a + (swingColor.a - calmColor.a) * k);
  }
}
