/*
 * Keeps the player's settings in the prefs store and puts them to work in the running game. The
 * binding table is parsed once per content folder and supplies the default keys and pad buttons;
 * the stored values are not cached here, so getters such as KeysOf and VolumePercent go to the
 * store on every call. A setter such as SetKey stores the value and then reapplies it to the
 * current runtime, if there is one. Apply pushes the settings out in one go, and Reset removes the
 * stored ones and calls it.
 */
#include "game/PlayerSettings.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Text.h"
#include "game/CameraController.h"
#include "game/ControlSettings.h"
#include "game/KnockEffects.h"
#include "game/CraneController.h"
#include "game/ProgressKeys.h"
#include "game/SwayCoach.h"

namespace PlayerSettings {
namespace {

using host::Key;

// Keys built here start with kPrefix, which is how Reset finds them; a setting stored under
// another beginning would survive a reset.
std::string Stored(std::string_view name) { return std::string(kPrefix) + std::string(name); }
std::string KeysKey(std::string_view action) { return Stored("keys." + std::string(action)); }
std::string PadKey(std::string_view action) { return Stored("pad." + std::string(action)); }
std::string InvertKey(std::string_view axis) { return Stored("invert." + std::string(axis)); }
std::string SensitivityKey(std::string_view axis) { return Stored("sensitivity." + std::string(axis)); }
const std::string kFineFactor = Stored("fineFactor");
const std::string kSticks = Stored("onScreenSticks");
const std::string kTextSize = Stored("textSize");
const std::string kFullScreen = Stored("fullScreen");
// Indexed by the Volume enum's value, so the order here must stay that of the enum.
const std::string kVolumes[] = {Stored("masterVolume"), Stored("effectsVolume"), Stored("motorVolume")};

constexpr int kMinFine = 10, kMaxFine = 75, kDefaultFine = 25;

// A stored int, or the default when absent or outside lo..hi (a store from another version).
int StoredInt(const std::string& key, int defaultValue, int lo, int hi) {
  // A value out of range gives the default, not the nearest limit: a stored fine factor of 80
  // reads as 25, while SetFineFactorPercent(80) clamps and stores 75.
  const int v = host::Prefs().GetInt(key, defaultValue);
  return v < lo || v > hi ? defaultValue : v;
}

// Gives nothing, with `error` set, for a bad entry. An empty name is valid and gives Key::Count,
// the mark for an empty slot used throughout this code.
std::optional<Key> KeyField(const nlohmann::json& j, std::string& error, const std::string& where) {
  if (!j.is_string()) {
    error = where + ": a key is a name in quotes";
    return std::nullopt;
  }
  const std::string name = j.get<std::string>();
  if (name.empty()) return Key::Count;
  const std::optional<Key> k = host::KeyFromName(name);
  // Key::Count is refused as a named key, so only the empty string can stand for an empty slot.
  if (!k || *k == Key::Count) {
    error = where + ": no key is named \"" + name + "\"";
    return std::nullopt;
  }
  return k;
}

// Needs the table's axes already filled in, since an action's axis is looked up there, and a fresh
// `out`, since fixed keys are appended to it.
bool ParseAction(const nlohmann::json& a, const ControlTable& table, ControlAction& out, std::string& error) {
  // Built before the object check so that every message can use it; contains() is false for
  // anything but an object, so a bare number in the list is reported as "action without a name".
  const std::string where = "action " + (a.contains("name") && a["name"].is_string() ? "\"" + a["name"].get<std::string>() + "\"" : "without a name");
  if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || a["name"].get<std::string>().empty()) {
    error = where + ": needs a name";
    return false;
  }
  out.name = a["name"].get<std::string>();
  out.label = a.value("label", "");
  out.help = a.value("help", "");
  out.axis = a.value("axis", "");
  out.sense = a.value("sense", 0);
  out.fine = a.value("fine", false);
  if (out.label.empty()) {
    error = where + ": needs a label (the text table's key for its name)";
    return false;
  }
  if (!out.axis.empty()) {
    if (std::none_of(table.axes.begin(), table.axes.end(), [&](const ControlAxis& x) { return x.axis == out.axis; })) {
      error = where + ": the axis \"" + out.axis + "\" is not in the table's axes";
      return false;
    }
    if (out.sense != -1 && out.sense != 1) {
      error = where + ": an axis action's sense is -1 or 1";
      return false;
    }
  }
  // A missing list reads as an empty one and is held to the same size test.
  const nlohmann::json keys = a.value("keys", nlohmann::json::array());
  if (!keys.is_array() || keys.size() != kSlots) {
    error = where + ": keys lists exactly " + std::to_string(kSlots) + " slots (\"\" for an empty one)";
    return false;
  }
  for (std::size_t i = 0; i < kSlots; ++i) {
    const std::optional<Key> k = KeyField(keys[i], error, where);
    if (!k) return false;
    out.defaults[i] = *k;
  }
  const nlohmann::json fixed = a.value("fixed", nlohmann::json::array());
  if (!fixed.is_array()) {
    error = where + ": fixed is a list of key names";
    return false;
  }
  for (const nlohmann::json& f : fixed) {
    const std::optional<Key> k = KeyField(f, error, where);
    if (!k) return false;
    // An empty name is dropped here but kept among the defaults above, where an entry's position
    // is its slot.
    if (*k != Key::Count) out.fixed.push_back(*k);
  }
  out.padHelp = a.value("padHelp", "");
  if (a.contains("pad")) {
    // The pad's sticks drive the axes; its buttons do the other actions.
    if (!out.axis.empty()) {
      error = where + ": an axis action has no pad button (the pad's sticks drive the axes)";
      return false;
    }
    const std::optional<Key> k = KeyField(a["pad"], error, where);
    if (!k) return false;
    if (*k != Key::Count && !PadButtonForActions(*k)) {
      error = where + ": the pad slot holds a pad button other than the d-pad and Back (GamepadA, GamepadStart, GamepadTrigger, ...), not " +
              std::string(host::KeyName(*k));
      return false;
    }
    // Set even when the pad name is empty: such an action has no button by default, but SetPad may
    // give it one. Without a "pad" entry SetPad refuses and PadOf answers none.
    out.hasPad = true;
    out.pad = *k;
  }
  return true;
}

// The table together with the content folder it was read from, so that a change of folder can be
// noticed.
struct LoadedTable {
  std::filesystem::path root;
  bool loaded = false;
  ControlTable table;
};

LoadedTable& Loaded() {
  static LoadedTable t;
  return t;
}

template <class T>
T* InScene() {
  // Null without a runtime as well as without such an object, so callers need a single check.
  host::Runtime* rt = host::Runtime::Current();
  return rt ? rt->FindObjectOfType<T>() : nullptr;
}

}  // namespace

// The same test guards the table's defaults, the stored button and SetPad, so Back cannot become
// an action's button by any of these ways.
bool PadButtonForActions(Key k) { return host::IsPadButton(k) && k != Key::GamepadBack; }

// The pointer leads into `actions`, so it must not be kept across a change of the table.
const ControlAction* ControlTable::Find(std::string_view name) const {
  for (const ControlAction& a : actions)
    if (a.name == name) return &a;
  return nullptr;
}

bool ParseControls(std::string_view json, ControlTable& out, std::string& error) {
  out = ControlTable{};
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // the next test catches.
  const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  const nlohmann::json axes = j.value("axes", nlohmann::json::array());
  const nlohmann::json actions = j.value("actions", nlohmann::json::array());
  if (!axes.is_array() || !actions.is_array() || actions.empty()) {
    error = "needs a list \"axes\" and a list \"actions\" with at least one action";
    return false;
  }
  // Axes come first because ParseAction checks each action's axis against out.axes.
  for (const nlohmann::json& x : axes) {
    if (!x.is_object() || !x.contains("axis") || !x["axis"].is_string() || x.value("label", "").empty()) {
      error = "every axis has an \"axis\" name and a \"label\"";
      return false;
    }
    out.axes.push_back({x["axis"].get<std::string>(), x["label"].get<std::string>()});
  }
  // The first action to claim each key, for finding defaults that clash.
  std::map<Key, std::string> owners;
  for (const nlohmann::json& a : actions) {
    ControlAction action;
    if (!ParseAction(a, out, action, error)) return false;
    // Must come before the key check, which tells actions apart by name: two actions of one name
    // could share a key there unnoticed.
    if (out.Find(action.name)) {
      error = "two actions are named \"" + action.name + "\"";
      return false;
    }
    std::vector<Key> all(action.defaults.begin(), action.defaults.end());
    all.insert(all.end(), action.fixed.begin(), action.fixed.end());
    all.push_back(action.pad);
    for (Key k : all) {
      // Empty slots are skipped, or two actions with one each would count as a clash.
      if (k == Key::Count) continue;
      const auto [it, fresh] = owners.emplace(k, action.name);
      // An action may repeat a key of its own, say in a slot and in its fixed list; only a second
      // action claiming it is an error.
      if (!fresh && it->second != action.name) {
        error = "the key " + std::string(host::KeyName(k)) + " is a default of both \"" + it->second + "\" and \"" + action.name + "\"";
        return false;
      }
    }
    out.actions.push_back(std::move(action));
  }
  return true;
}

const ControlTable& Controls() {
  LoadedTable& t = Loaded();
  const std::filesystem::path& root = host::Resources::Root();
  if (t.loaded && t.root == root) return t.table;
  // Marked as loaded before anything is read, so a missing or faulty table is logged once for a
  // folder and not on every call. The table behind references handed out earlier is replaced here
  // too.
  t = LoadedTable{root, true, {}};
  if (!host::Resources::Resolve(kControlsResource)) {
    // A content folder of a test or a tool; the game's own is held to having one by the content check.
    host::log::Info("No {} under the content folder '{}': no key drives anything", kControlsResource, root.string());
    return t.table;
  }
  const host::AssetRef<host::TextAsset> text = host::Resources::LoadText(kControlsResource);
  if (!text) {
    host::log::Error("{}: the binding table could not be read; no key drives the crane", kControlsResource);
    return t.table;
  }
  std::string why;
  if (!ParseControls(text->text, t.table, why))
    host::log::Error("{}: {}; no key drives the crane", kControlsResource, why);
  return t.table;
}

Slots KeysOf(const ControlAction& action) {
  const std::string key = KeysKey(action.name);
  // Both slots' keys are stored as one text, so a stored setting replaces the defaults as a whole
  // and is never mixed with them.
  if (!host::Prefs().HasKey(key)) return action.defaults;
  const std::optional<Slots> stored = ParseSlots(host::Prefs().GetString(key));
  if (!stored) {
    host::log::Warning("The stored keys of \"{}\" ({}) are not key names; it keeps its default keys", action.name,
                       host::Prefs().GetString(key));
    return action.defaults;
  }
  return *stored;
}

Key PadOf(const ControlAction& action) {
  if (!action.hasPad) return Key::Count;
  const std::string key = PadKey(action.name);
  if (!host::Prefs().HasKey(key)) return action.pad;
  const std::string name = host::Prefs().GetString(key);
  // An absent key and an empty text differ: absent means the table's button, empty means the
  // player took the button off.
  if (name.empty()) return Key::Count;
  const std::optional<Key> k = host::KeyFromName(name);
  if (!k || !PadButtonForActions(*k)) {
    host::log::Warning("The stored pad button of \"{}\" ({}) is not a pad button; it keeps its default", action.name, name);
    return action.pad;
  }
  return *k;
}

// Only a stored 1 inverts. Sensitivity is 100 percent when nothing usable is stored.
AxisSetting AxisOf(std::string_view axis) {
  return {host::Prefs().GetInt(InvertKey(axis), 0) == 1,
          StoredInt(SensitivityKey(axis), 100, kMinSensitivity, kMaxSensitivity)};
}

int FineFactorPercent() { return StoredInt(kFineFactor, kDefaultFine, kMinFine, kMaxFine); }
// On unless a 0 is stored, as are camera shake and rumble below; full screen is the other way
// round, off unless a 1 is stored.
bool SoftLanding() { return host::Prefs().GetInt(CraneController::kSoftLandingKey, 1) != 0; }
int SwayAssistMode() { return static_cast<int>(SwayAssist::StoredMode()); }
int VolumePercent(Volume v) { return StoredInt(kVolumes[static_cast<int>(v)], 100, 0, 100); }
// The range 0 to 2 is checked before the cast, so a stray number in the store gives mode 0.
host::StickMode Sticks() { return static_cast<host::StickMode>(StoredInt(kSticks, 0, 0, 2)); }
bool FullScreen() { return host::Prefs().GetInt(kFullScreen, 0) == 1; }
bool CameraShake() { return host::Prefs().GetInt(CameraController::kCameraShakeKey, 1) != 0; }
bool Rumble() { return host::Prefs().GetInt(KnockEffects::kRumbleKey, 1) != 0; }

// The size must be one of kTextSizes; any other number reads as 100, not as the nearest size.
int TextSizePercent() {
  const int v = host::Prefs().GetInt(kTextSize, 100);
  return std::find(kTextSizes.begin(), kTextSizes.end(), v) == kTextSizes.end() ? 100 : v;
}

// Compares with the keys in force, stored or default, and with the fixed ones. Each other action
// is named once, however many of its keys match; the action itself is passed over, so the same key
// in two of its own slots is no conflict.
std::vector<std::string> ConflictsWith(std::string_view action, Key key) {
  std::vector<std::string> out;
  if (key == Key::Count) return out;
  for (const ControlAction& other : Controls().actions) {
    if (other.name == action) continue;
    const Slots keys = KeysOf(other);
    if (std::find(keys.begin(), keys.end(), key) != keys.end() || PadOf(other) == key ||
        std::find(other.fixed.begin(), other.fixed.end(), key) != other.fixed.end())
      out.push_back(other.name);
  }
  return out;
}

// Asks about the action's slots and pad button, not its own fixed keys: when another action's slot
// takes one of those, the conflict shows on that other action.
bool HasConflict(std::string_view action) {
  const ControlAction* a = Controls().Find(action);
  if (!a) return false;
  for (Key k : KeysOf(*a))
    if (!ConflictsWith(action, k).empty()) return true;
  return !ConflictsWith(action, PadOf(*a)).empty();
}

// Changes one slot but stores them all, so the other slots' present keys are written along with
// it. A key that another action uses is accepted; ConflictsWith reports it.
void SetKey(std::string_view action, std::size_t slot, Key key) {
  const ControlAction* a = Controls().Find(action);
  if (!a || slot >= kSlots) {
    host::log::Warning("No key slot {} of an action \"{}\" to set", slot, action);
    return;
  }
  Slots keys = KeysOf(*a);
  keys[slot] = key;
  // A slot set back to the table's own keys is no longer a setting of the player's.
  if (keys == a->defaults) host::Prefs().DeleteKey(KeysKey(action));
  else host::Prefs().SetString(KeysKey(action), SlotsText(keys));
  if (host::Runtime* rt = host::Runtime::Current()) ApplyControls(rt->input());
}

void SetPad(std::string_view action, Key button) {
  const ControlAction* a = Controls().Find(action);
  if (!a || !a->hasPad || (button != Key::Count && !PadButtonForActions(button))) {
    host::log::Warning("No pad slot of an action \"{}\" to put {} on", action, host::KeyName(button));
    return;
  }
  // Taking the button off stores an empty text, which PadOf reads back as none. Where the table
  // has no default button either, the setting is deleted instead.
  if (button == a->pad) host::Prefs().DeleteKey(PadKey(action));
  else host::Prefs().SetString(PadKey(action), button == Key::Count ? std::string() : std::string(host::KeyName(button)));
  if (host::Runtime* rt = host::Runtime::Current()) ApplyControls(rt->input());
}

void SetAxis(std::string_view axis, const AxisSetting& s) {
  // Keeps the two writes together, so a kill between them cannot store the new direction with the
  // old sensitivity.
  host::PrefsTransaction both;
  host::Prefs().SetInt(InvertKey(axis), s.invert ? 1 : 0);
  host::Prefs().SetInt(SensitivityKey(axis), std::clamp(s.sensitivityPercent, kMinSensitivity, kMaxSensitivity));
  if (host::Runtime* rt = host::Runtime::Current()) ApplyControls(rt->input());
}

void SetFineFactorPercent(int percent) {
  host::Prefs().SetInt(kFineFactor, std::clamp(percent, kMinFine, kMaxFine));
  if (host::Runtime* rt = host::Runtime::Current()) ApplyControls(rt->input());
}

void SetSoftLanding(bool on) {
  host::Prefs().SetInt(CraneController::kSoftLandingKey, on ? 1 : 0);
  // The crane holds its own copy of the flag, so one already in the scene has to be told as well.
  if (CraneController* crane = InScene<CraneController>()) crane->softLanding = on;
}

void SetSwayAssistMode(int mode) {
  // Clamped before the cast, so -1 becomes mode 0 and 5 becomes mode 2.
  const auto m = static_cast<SwayAssist::Mode>(std::clamp(mode, 0, 2));
  if (SwayAssist* assist = InScene<SwayAssist>()) assist->SetMode(m);  // stores it too
  else host::Prefs().SetInt(ProgressKeys::kSwayAssist, static_cast<int>(m));
}

void SetVolumePercent(Volume v, int percent) {
  host::Prefs().SetInt(kVolumes[static_cast<int>(v)], std::clamp(percent, 0, 100));
  // Goes through ApplyAudio so that the mute still holds: a master volume changed while muted is
  // stored but stays silent.
  if (host::Runtime* rt = host::Runtime::Current()) ApplyAudio(*rt);
}

void SetSticks(host::StickMode m) {
  host::Prefs().SetInt(kSticks, static_cast<int>(m));
  if (host::Runtime* rt = host::Runtime::Current()) rt->input().SetStickMode(m);
}

void SetTextSizePercent(int percent) {
  const bool known = std::find(kTextSizes.begin(), kTextSizes.end(), percent) != kTextSizes.end();
  // A size that is not in kTextSizes is stored as 100. The scale is then taken from the stored
  // value, so the screen and the store agree.
  host::Prefs().SetInt(kTextSize, known ? percent : 100);
  host::Text::SetSizeScale(static_cast<float>(TextSizePercent()) / 100.0f);
}

void SetFullScreen(bool on) {
  host::Prefs().SetInt(kFullScreen, on ? 1 : 0);
  host::Screen::SetFullScreen(on);
}

// This and SetRumble only write the store; nothing in the scene is told from here.
void SetCameraShake(bool on) { host::Prefs().SetInt(CameraController::kCameraShakeKey, on ? 1 : 0); }
void SetRumble(bool on) { host::Prefs().SetInt(KnockEffects::kRumbleKey, on ? 1 : 0); }

void ApplyControls(host::InputState& input) { ControlSettings::Current().InstallIn(input); }

void InstallControlsIfNone(host::InputState& input) {
  // Bindings already installed are left alone, so PauseMenu can call this at the start of each
  // scene.
  if (input.actions().empty()) ApplyControls(input);
}

void ApplyAudio(host::Runtime& runtime) {
  auto& audio = runtime.Service<host::AudioSystem>();
  // The mute is a setting apart from the volumes and silences only the master, so the player's
  // percentages are still there when it is lifted.
  const bool muted = host::Prefs().GetInt(ProgressKeys::kMuted, 0) == 1;
  audio.SetMasterVolume(muted ? 0.0f : static_cast<float>(VolumePercent(Volume::Master)) / 100.0f);
  audio.SetGroupVolume(host::SoundGroup::Effects, static_cast<float>(VolumePercent(Volume::Effects)) / 100.0f);
  audio.SetGroupVolume(host::SoundGroup::Motors, static_cast<float>(VolumePercent(Volume::Motors)) / 100.0f);
}

void Apply(host::Runtime& runtime) {
  ApplyControls(runtime.input());
  runtime.input().SetStickMode(Sticks());
  ApplyAudio(runtime);
  host::Text::SetSizeScale(static_cast<float>(TextSizePercent()) / 100.0f);
  host::Screen::SetFullScreen(FullScreen());
  if (CraneController* crane = InScene<CraneController>()) crane->softLanding = SoftLanding();
  SwayAssist* assist = InScene<SwayAssist>();
  // SetMode writes the store as well, so it is not called when the assist already runs in the
  // stored mode.
  if (assist && assist->mode() != SwayAssist::StoredMode()) assist->SetMode(SwayAssist::StoredMode());
}

// Returns how many stored settings were removed. Settings whose keys are defined by other classes
// go too only if those keys start with kPrefix.
int Reset() {
  int removed = 0;
  {
    // The inner block ends the transaction before Apply reads the settings back.
    host::PrefsTransaction all;
    for (const auto& [key, value] : host::Prefs().All())
      if (std::string_view(key).starts_with(kPrefix)) {
        host::Prefs().DeleteKey(key);
        ++removed;
      }
  }
  if (host::Runtime* rt = host::Runtime::Current()) Apply(*rt);
  return removed;
}

}  // namespace PlayerSettings
