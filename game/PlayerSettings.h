#pragma once
// PlayerSettings: the player's settings, stored on the device under keys of the game's own
// ("jibstack.settings.*"), and how they reach the running game.
//
// The controls start from the binding table the game ships as content (ProjectSettings/Controls:
// every key action with its two default key slots and, for the actions a pad's button does, its
// default pad button, see that file); a slot the player remapped is stored under
// "jibstack.settings.keys.<action>" as the two slots' key names, "A,LeftArrow" (an empty name: an
// empty slot), a pad button under "jibstack.settings.pad.<action>" as its name ("GamepadX"; empty:
// none). Apply installs the table, as remapped, in the runtime's input (the
// axes' keys, the fine-control keys, the actions components read), the axes' tuning and the fine
// factor, and sets the volumes, the text size, full screen and the on-screen sticks; changing a
// setting through Set* stores it and applies it at once.
//
// A key (or pad button) belongs to one action at a time: binding a key another action uses is allowed (the player
// may be on the way to moving that one too), but both actions then report the conflict, which
// the settings screen shows, until one of them changes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace host {
class Runtime;
}

namespace PlayerSettings {

inline constexpr std::string_view kPrefix = "jibstack.settings.";
inline constexpr const char* kControlsResource = "ProjectSettings/Controls";
inline constexpr std::size_t kSlots = 2;
using Slots = std::array<host::Key, kSlots>;  // host::Key::Count: an empty slot

struct ControlAction {
  std::string name;   // "HoistUp"
  std::string label;  // text table key of its name on the settings screen
  std::string help;   // the help panel's line ("" none)
  std::string axis;   // "" or the axis it drives ...
  int sense = 0;      // ... towards -1 or +1
  bool fine = false;  // holding it is fine control
  Slots defaults{host::Key::Count, host::Key::Count};
  std::vector<host::Key> fixed;  // keys that always trigger it; not remapped
  bool hasPad = false;           // a pad's button can do it (a slot on the settings screen)
  host::Key pad = host::Key::Count;  // ... by default this one (Count: none)
  std::string padHelp;           // the pad player's help line for it ("" none)
};

struct ControlAxis {
  std::string axis;   // "Yaw"
  std::string label;  // text table key of its name
};

struct ControlTable {
  std::vector<ControlAxis> axes;
  std::vector<ControlAction> actions;
  const ControlAction* Find(std::string_view name) const;
};

// Parses the content form; false with one line saying what is wrong (unknown key names, a pad
// slot on an axis action or holding no pad button, an axis action on an axis the table does not
// list, a sense other than -1 or +1, two actions on one default key, duplicate names).
bool ParseControls(std::string_view json, ControlTable& out, std::string& error);
// The shipped table, read from the content folder once per content root (empty, with an error
// logged, when it cannot be read).
const ControlTable& Controls();

// The two slots as stored ("A,LeftArrow"; an empty name for an empty slot), and back: none
// when the text is not two known key names (or empty ones).
std::string SlotsText(const Slots& slots);
std::optional<Slots> ParseSlots(std::string_view text);

// A pad button an action may be put on: any but the d-pad's directions (they step menus) and
// Back (the window's help button, as F1 is).
bool PadButtonForActions(host::Key k);

// ---- stored values (each read with its default when absent or out of range) ----
Slots KeysOf(const ControlAction& action);
host::Key PadOf(const ControlAction& action);  // Count: none (or the action has no pad slot)
inline constexpr int kMinSensitivity = 25, kMaxSensitivity = 200;
struct AxisSetting {
  bool invert = false;
  int sensitivityPercent = 100;  // 25..200
  bool operator==(const AxisSetting&) const = default;
};
AxisSetting AxisOf(std::string_view axis);
int FineFactorPercent();  // 10..75, default 25
bool SoftLanding();
int SwayAssistMode();  // 0 off, 1 coach, 2 auto
enum class Volume { Master = 0, Effects = 1, Motors = 2 };
int VolumePercent(Volume v);  // 0..100, default 100
host::StickMode Sticks();
int TextSizePercent();  // one of kTextSizes
bool FullScreen();
bool CameraShake();
bool Rumble();
inline constexpr std::array<int, 4> kTextSizes = {90, 100, 115, 130};

// The other actions whose current keys include key (none for host::Key::Count).
std::vector<std::string> ConflictsWith(std::string_view action, host::Key key);
// Whether one of the action's keys is also another action's.
bool HasConflict(std::string_view action);

// ---- changes: stored, then applied to the current runtime when there is one ----
void SetKey(std::string_view action, std::size_t slot, host::Key key);
// A pad button (PadButtonForActions) for an action with a pad slot, or Count for none.
void SetPad(std::string_view action, host::Key button);
void SetAxis(std::string_view axis, const AxisSetting& s);
void SetFineFactorPercent(int percent);
void SetSoftLanding(bool on);
void SetSwayAssistMode(int mode);
void SetVolumePercent(Volume v, int percent);
void SetSticks(host::StickMode m);
void SetTextSizePercent(int percent);
void SetFullScreen(bool on);
void SetCameraShake(bool on);
void SetRumble(bool on);

// Installs everything in the runtime and the process (input, audio, text, screen).
void Apply(host::Runtime& runtime);
// The controls alone, into an input: the stored ones, or a watched replay's while they are in
// force (ControlSettings::Override), so a level loaded meanwhile keeps the replay's keys.
void ApplyControls(host::InputState& input);
// The same, unless the input has actions already (a scene's components that read actions call it,
// so a scene started without the front end still hears its keys).
void InstallControlsIfNone(host::InputState& input);
// The audio volumes (master under the mute switch) into the runtime's audio.
void ApplyAudio(host::Runtime& runtime);
// Removes every stored setting (every "jibstack.settings." key; nothing else) and applies the
// defaults to the current runtime when there is one. Returns how many keys were removed.
int Reset();

}  // namespace PlayerSettings
