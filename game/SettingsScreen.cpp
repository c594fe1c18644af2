/*
 * Builds a list of setting rows from one template and keeps their widgets in step with
 * PlayerSettings. Build appends the rows through AddRow; toggle, slider and choice rows carry a
 * getter and a setter, so a widget writes through the setter and RefreshRow reads back through the
 * getter. Key rows work by capture instead: a click makes a slot wait, Update passes on the next
 * key that suits it, and FinishCapture stores it. The row's id ties it all together, as widget
 * names, callbacks and table lookups are made from it.
 */
#include "game/SettingsScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/scene/Screen.h"
#include "engine/ui/NavigationGroup.h"
#include "game/PlayerSettings.h"

HOST_DEFINE_TYPE(SettingsScreen, "SettingsScreen")

namespace {

using PlayerSettings::Volume;

// Replaces the first marker and leaves later ones; a text without the marker comes back unchanged,
// so a translation may leave it out.
std::string Replace(std::string text, std::string_view marker, std::string_view with) {
  const std::size_t at = text.find(marker);
  return at == std::string::npos ? text : text.replace(at, marker.size(), with);
}

// A row's widgets are its template's children, renamed to the row's id and their own name
// ("HoistDownSlot0"), so a click by name (a timeline, a replay) finds exactly one.
std::string PartName(const std::string& rowId, std::string_view child) { return rowId + std::string(child); }

// A row's part by its path of the template's child names ("Slot0/Label").
host::Transform* PartTransform(host::Object* row, const std::string& rowId, std::string_view path) {
  // AddRow renames the template's direct children but not what lies under them, so the row's id
  // goes before the first name alone. For row "Hoist", "Slot0/Label" looks for "HoistSlot0" and
  // then for "Label" inside it. A null row or a name not found gives null.
  host::Transform* t = row ? &row->transform() : nullptr;
  bool top = true;
  while (t && !path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    t = t->Find(top ? std::string_view(PartName(rowId, name)) : name);
    top = false;
    // After the last name the path becomes empty, which ends the loop with t on the part asked
    // for.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return t;
}

// Gives null when the part or the component on it is missing. Callers test for that, so a template
// without some widget still makes a working row.
template <class T>
T* Part(host::Object* row, const std::string& rowId, const char* path) {
  host::Transform* t = PartTransform(row, rowId, path);
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

void ShowPart(host::Object* row, const std::string& rowId, const char* path, bool shown) {
  if (host::Transform* t = PartTransform(row, rowId, path))
    if (t->gameObject().activeSelf() != shown) t->gameObject().SetActive(shown);
}

// Changes one part of an axis's setting, keeping the other.
void ChangeAxis(const std::string& axis, const std::function<void(PlayerSettings::AxisSetting&)>& change) {
  // An axis's invert flag and sensitivity are stored as one setting, so the current pair is read
  // first; writing a fresh AxisSetting would reset the part not being changed.
  PlayerSettings::AxisSetting s = PlayerSettings::AxisOf(axis);
  change(s);
  PlayerSettings::SetAxis(axis, s);
}

// Both lists are indexed by slot number. If kSlots grew without new entries here, the added places
// would hold null pointers, which the path lookup cannot take.
const char* const kSlotPaths[PlayerSettings::kSlots] = {"Slot0", "Slot1"};
const char* const kSlotLabels[PlayerSettings::kSlots] = {"Slot0/Label", "Slot1/Label"};
const host::Color kLabelColour(1.0f, 1.0f, 1.0f, 1.0f);
const host::Color kConflictColour(1.0f, 0.54f, 0.5f, 1.0f);
const host::Color kHeadingColour(0.85f, 0.33f, 0.12f, 1.0f);
constexpr float kKeyRowLabelWidth = 300.0f;  // the row template's slots begin at 330
constexpr float kHeadingWidth = 900.0f;      // the list is 960 wide

}  // namespace

void SettingsScreen::Describe(host::TypeBuilder<SettingsScreen>& t) {
  t.Field("window", &SettingsScreen::window)
      .Field("panel", &SettingsScreen::panel)
      .Field("margin", &SettingsScreen::margin)
      .Field("maxScale", &SettingsScreen::maxScale)
      .Field("content", &SettingsScreen::content)
      .Field("scroll", &SettingsScreen::scroll)
      .Field("rowTemplate", &SettingsScreen::rowTemplate)
      .Field("titleLabel", &SettingsScreen::titleLabel)
      .Field("hintLabel", &SettingsScreen::hintLabel)
      .Field("backLabel", &SettingsScreen::backLabel)
      .Field("defaultsLabel", &SettingsScreen::defaultsLabel)
      .Field("openerLabels", &SettingsScreen::openerLabels)
      .Field("rowHeight", &SettingsScreen::rowHeight)
      .Message("Open_OnClick", &SettingsScreen::Open_OnClick)
      .Message("Close_OnClick", &SettingsScreen::Close_OnClick)
      .Message("Defaults_OnClick", &SettingsScreen::Defaults_OnClick);
}

SettingsScreen::Row SettingsScreen::MakeRow(Kind kind, std::string id, std::string label) {
  Row row;
  row.kind = kind;
  row.id = std::move(id);
  row.label = std::move(label);
  return row;
}

// An empty result falls back to the key itself, so a label without a text still shows which entry
// it wants.
std::string SettingsScreen::Text(const std::string& key) const {
  std::string text = texts_.Get(key);
  return text.empty() ? key : text;
}

void SettingsScreen::Start() {
  if (!texts_.Load()) host::log::Warning("SettingsScreen on '{}': no text table; the labels show their keys", gameObject().name);
  if (titleLabel) titleLabel->text = Text("SettingsTitle");
  if (hintLabel) hintLabel->text = Text("SettingsHint");
  if (backLabel) backLabel->text = Text("SettingsBack");
  if (defaultsLabel) defaultsLabel->text = Text("SettingsDefaults");
  for (const host::Ref<host::Text>& label : openerLabels)
    if (label) label->text = Text("SettingsTitle");
  // Must follow the loading of the table, because rows take their label texts when they are made.
  Build();
}

void SettingsScreen::AddRow(Row row) {
  if (!rowTemplate || !content) return;
  host::Object* o = host::RT().Instantiate(*rowTemplate, &content->transform());
  o->name = "Row" + row.id;
  // The Part and ShowPart calls below search by these new names, so the renaming has to come
  // before them.
  for (host::Transform* child : o->transform().children()) child->gameObject().name = PartName(row.id, child->gameObject().name);
  if (auto* rect = o->GetComponent<host::RectTransform>()) {
    rect->SetSizeDelta(host::Vec2(0.0f, rowHeight));
    // The row joins rows_ at the end of this method, so the size here counts the rows above it:
    // with a height of 52 the third row sits at -104.
    rect->SetAnchoredPosition(host::Vec2(0.0f, -rowHeight * static_cast<float>(rows_.size())));
  }
  const bool keys = row.kind == Kind::Keys;
  // Stays null for rows of other kinds, and for a key row whose id is not in the control table;
  // such a row gets no pad slot.
  const PlayerSettings::ControlAction* action = keys ? PlayerSettings::Controls().Find(row.id) : nullptr;
  // The template holds the widgets of all kinds. What this row's kind does not use is hidden, not
  // removed, so lookups may still meet it.
  for (const char* slot : kSlotPaths) ShowPart(o, row.id, slot, keys);
  ShowPart(o, row.id, "Pad", action && action->hasPad);
  ShowPart(o, row.id, "Note", keys);
  ShowPart(o, row.id, "Toggle", row.kind == Kind::Toggle);
  ShowPart(o, row.id, "Slider", row.kind == Kind::Slider);
  ShowPart(o, row.id, "Value", row.kind == Kind::Slider);
  ShowPart(o, row.id, "Choice", row.kind == Kind::Choice);
  if (host::Text* label = Part<host::Text>(o, row.id, "Label")) {
    label->text = row.label;
    // A key row's label leaves room for its slots; a heading has the row to itself.
    if (keys || row.kind == Kind::Heading)
      if (auto* rect = label->gameObject().GetComponent<host::RectTransform>())
        rect->SetSizeDelta(host::Vec2(keys ? kKeyRowLabelWidth : kHeadingWidth, rect->sizeDelta().y));
    if (row.kind == Kind::Heading) {
      label->color = kHeadingColour;
      label->fontSize = 24;
    }
  }
  // The widgets call back by the row's id: rows_ may grow (and move) after this.
  const std::string id = row.id;
  // Returns the first match, so ids have to be unique across the whole list, action names and
  // setting names together. A pointer to the row would dangle once rows_ reallocates.
  const auto find = [this, id]() -> Row* {
    for (Row& r : rows_)
      if (r.id == id) return &r;
    return nullptr;
  };
  if (keys)
    for (std::size_t slot = 0; slot < PlayerSettings::kSlots; ++slot)
      if (auto* b = Part<host::Button>(o, row.id, kSlotPaths[slot])) b->onClick.AddListener([this, id, slot] { BeginCapture(id, slot); });
  if (action && action->hasPad)
    if (auto* b = Part<host::Button>(o, row.id, "Pad")) b->onClick.AddListener([this, id] { BeginCapture(id, kPadSlot); });
  if (auto* toggle = Part<host::Toggle>(o, row.id, "Toggle"); toggle && row.kind == Kind::Toggle)
    toggle->onValueChanged.AddListener([find](bool on) {
      // No refresh is needed here: the switch already shows the state that it reports.
      if (Row* r = find()) r->setOn(on);
    });
  if (auto* slider = Part<host::Slider>(o, row.id, "Slider"); slider && row.kind == Kind::Slider) {
    // The range is set before the listener is added, so a value change caused by the new limits is
    // not stored as the player's choice.
    slider->minValue = static_cast<float>(row.min);
    slider->maxValue = static_cast<float>(row.max);
    slider->onValueChanged.AddListener([this, find](float v) {
      if (Row* r = find()) {
        // Adding a half before the cast rounds to the nearest whole number: 74.6 becomes 75 and
        // 74.4 becomes 74. This holds for values from zero up, as in all the ranges Build gives.
        // The refresh then moves the handle to the stored value.
        r->setValue(static_cast<int>(v + 0.5f));
        RefreshRow(*r);
      }
    });
  }
  if (auto* choice = Part<host::Button>(o, row.id, "Choice"); choice && row.kind == Kind::Choice)
    choice->onClick.AddListener([this, find] {
      if (Row* r = find(); r && !r->options.empty()) {
        // Steps to the next option and wraps after the last: with three options, index 2 gives (2
        // + 1) % 3 = 0. The test for an empty list above keeps the remainder from dividing by
        // zero.
        r->setChoice((r->getChoice() + 1) % static_cast<int>(r->options.size()));
        RefreshRow(*r);
      }
    });
  row.object = o;
  rows_.push_back(std::move(row));
}

void SettingsScreen::AddToggle(std::string id, const std::string& labelKey, std::function<bool()> get,
                               std::function<void(bool)> set, std::string label) {
  // A label passed in wins over the key's text. The invert rows need this, as their text has the
  // axis name put into it first.
  Row row = MakeRow(Kind::Toggle, std::move(id), label.empty() ? Text(labelKey) : std::move(label));
  // Both functions must be callable: the widget's callback and RefreshRow use them without a
  // check. The same holds for slider and choice rows.
  row.getOn = std::move(get);
  row.setOn = std::move(set);
  AddRow(std::move(row));
}

void SettingsScreen::AddSlider(std::string id, std::string label, int min, int max, std::function<int()> get,
                               std::function<void(int)> set) {
  Row row = MakeRow(Kind::Slider, std::move(id), std::move(label));
  row.min = min;
  row.max = max;
  row.getValue = std::move(get);
  row.setValue = std::move(set);
  AddRow(std::move(row));
}

void SettingsScreen::AddChoice(std::string id, const std::string& labelKey, std::vector<std::string> options,
                               std::function<int()> get, std::function<void(int)> set) {
  Row row = MakeRow(Kind::Choice, std::move(id), Text(labelKey));
  row.options = std::move(options);
  row.getChoice = std::move(get);
  row.setChoice = std::move(set);
  AddRow(std::move(row));
}

void SettingsScreen::Build() {
  // Start and Open_OnClick both come here, and the rows must be made once. The flag is set before
  // the template is checked, so a missing template is also reported once.
  if (built_) return;
  built_ = true;
  if (!rowTemplate || !content) {
    host::log::Warning("SettingsScreen on '{}' has no row template or list content; it shows no settings", gameObject().name);
    return;
  }
  const PlayerSettings::ControlTable& table = PlayerSettings::Controls();
  // A heading's text key doubles as its row id.
  const auto heading = [&](const char* key) { AddRow(MakeRow(Kind::Heading, key, Text(key))); };

  heading("SettingsSectionKeys");
  // The row's id is the action's name, by which AddRow, RefreshRow and BeginCapture find the
  // action in the control table again.
  for (const PlayerSettings::ControlAction& a : table.actions) AddRow(MakeRow(Kind::Keys, a.name, Text(a.label)));

  heading("SettingsSectionHandling");
  for (const PlayerSettings::ControlAxis& x : table.axes) {
    // The lambdas below copy this string, so they keep their own axis name after the loop has
    // moved on. The prefixes keep the ids of an axis's two rows apart.
    const std::string axis = x.axis, name = Text(x.label);
    AddToggle("invert." + axis, "", [axis] { return PlayerSettings::AxisOf(axis).invert; },
              [axis](bool on) { ChangeAxis(axis, [on](PlayerSettings::AxisSetting& s) { s.invert = on; }); },
              Replace(Text("SettingsInvert"), "{axis}", name));
    AddSlider("sensitivity." + axis, Replace(Text("SettingsSensitivity"), "{axis}", name), 25, 200,
              [axis] { return PlayerSettings::AxisOf(axis).sensitivityPercent; },
              [axis](int v) { ChangeAxis(axis, [v](PlayerSettings::AxisSetting& s) { s.sensitivityPercent = v; }); });
  }
  AddSlider("fineFactor", Text("SettingsFineFactor"), 10, 75, PlayerSettings::FineFactorPercent, PlayerSettings::SetFineFactorPercent);
  AddToggle("softLanding", "SettingsSoftLanding", PlayerSettings::SoftLanding, PlayerSettings::SetSoftLanding);
  // The getter and setter deal in positions in this list, so the order of the options is part of
  // the setting's meaning. Reordering them would show a stored mode under another name.
  AddChoice("swayAssist", "SettingsSwayAssist", {"SettingsSwayOff", "SettingsSwayCoach", "SettingsSwayAuto"},
            PlayerSettings::SwayAssistMode, PlayerSettings::SetSwayAssistMode);

  heading("SettingsSectionSound");
  const std::pair<Volume, const char*> volumes[] = {
      {Volume::Master, "SettingsMasterVolume"}, {Volume::Effects, "SettingsEffectsVolume"}, {Volume::Motors, "SettingsMotorVolume"}};
  for (const auto& volume : volumes) {
    const Volume which = volume.first;  // a plain copy: lambdas may not capture a structured binding everywhere
    AddSlider(volume.second, Text(volume.second), 0, 100, [which] { return PlayerSettings::VolumePercent(which); },
              [which](int percent) { PlayerSettings::SetVolumePercent(which, percent); });
  }

  heading("SettingsSectionScreen");
  // The option's index is cast straight to StickMode and back, so the options must stay in the
  // order of its values.
  AddChoice("onScreenSticks", "SettingsSticks", {"SettingsSticksAuto", "SettingsSticksAlways", "SettingsSticksNever"},
            [] { return static_cast<int>(PlayerSettings::Sticks()); },
            [](int i) { PlayerSettings::SetSticks(static_cast<host::StickMode>(i)); });
  // The setting is stored as a percentage, while the choice row works with an index, so the
  // lambdas convert through this list. Its sizes and the option texts must agree in number and
  // order. A stored size that is not in the list gives the index one past its end, for which
  // RefreshRow shows no text. Being static, the reference can be used in the lambdas without a
  // capture.
  static constexpr const auto& kSizes = PlayerSettings::kTextSizes;
  AddChoice("textSize", "SettingsTextSize", {"SettingsTextSmall", "SettingsTextNormal", "SettingsTextLarge", "SettingsTextLarger"},
            [] { return static_cast<int>(std::find(kSizes.begin(), kSizes.end(), PlayerSettings::TextSizePercent()) - kSizes.begin()); },
            [](int i) { PlayerSettings::SetTextSizePercent(kSizes[static_cast<std::size_t>(i)]); });
  // The window's state, which its full-screen key flips too.
  AddToggle("fullScreen", "SettingsFullScreen", [] { return host::Screen::fullScreen(); }, PlayerSettings::SetFullScreen);
  AddToggle("cameraShake", "SettingsCameraShake", PlayerSettings::CameraShake, PlayerSettings::SetCameraShake);
  AddToggle("rumble", "SettingsRumble", PlayerSettings::Rumble, PlayerSettings::SetRumble);

  // The content is made as tall as all its rows, so this has to follow the last one added: 20 rows
  // of 52 need 1040.
  content->SetSizeDelta(host::Vec2(content->sizeDelta().x, rowHeight * static_cast<float>(rows_.size())));
  Refresh();
}

// Reads the stored setting again and writes it to the widgets, changing no setting. A row whose
// object is gone is skipped.
void SettingsScreen::RefreshRow(const Row& row) {
  host::Object* o = row.object.get();
  if (!o) return;
  switch (row.kind) {
    case Kind::Heading: return;
    case Kind::Keys: {
      const PlayerSettings::ControlAction* a = PlayerSettings::Controls().Find(row.id);
      if (!a) return;
      const PlayerSettings::Slots keys = PlayerSettings::KeysOf(*a);
      // Collects the other actions that share a key or button with this one. One that clashes in
      // several slots is listed once, so the note does not repeat its name.
      std::vector<std::string> others;
      for (std::size_t slot = 0; slot < PlayerSettings::kSlots; ++slot) {
        // At most one slot waits at a time. It shows the prompt in place of its key, which is
        // still stored until a new one arrives.
        const bool waiting = capture_ && capture_->action == row.id && capture_->slot == slot;
        if (host::Text* t = Part<host::Text>(o, row.id, kSlotLabels[slot]))
          t->text = waiting ? Text("SettingsPressKey") : keys[slot] == host::Key::Count ? Text("SettingsNoKey") : host::KeyLabel(keys[slot]);
        for (const std::string& other : PlayerSettings::ConflictsWith(row.id, keys[slot]))
          if (std::find(others.begin(), others.end(), other) == others.end()) others.push_back(other);
      }
      if (a->hasPad) {
        const host::Key pad = PlayerSettings::PadOf(*a);
        const bool waiting = capture_ && capture_->action == row.id && capture_->slot == kPadSlot;
        if (host::Text* t = Part<host::Text>(o, row.id, "Pad/Label"))
          t->text = waiting ? Text("SettingsPressButton") : pad == host::Key::Count ? Text("SettingsNoKey") : host::KeyLabel(pad);
        for (const std::string& other : PlayerSettings::ConflictsWith(row.id, pad))
          if (std::find(others.begin(), others.end(), other) == others.end()) others.push_back(other);
      }
      std::string names;
      for (const std::string& other : others) {
        const PlayerSettings::ControlAction* b = PlayerSettings::Controls().Find(other);
        // A name missing from the control table is shown as it is, without a translation.
        names += (names.empty() ? "" : ", ") + (b ? Text(b->label) : other);
      }
      if (host::Text* note = Part<host::Text>(o, row.id, "Note")) note->text = names.empty() ? "" : Replace(Text("SettingsConflict"), "{actions}", names);
      // Both colours are written on each refresh, so the mark goes away once the clash is
      // resolved.
      if (host::Text* label = Part<host::Text>(o, row.id, "Label")) label->color = names.empty() ? kLabelColour : kConflictColour;
      return;
    }
    case Kind::Toggle:
      // Set without notifying: otherwise showing a stored value would run the row's listener and
      // store it again. The slider below is treated the same way.
      if (auto* toggle = Part<host::Toggle>(o, row.id, "Toggle")) toggle->SetIsOnWithoutNotify(row.getOn());
      return;
    case Kind::Slider: {
      const int v = row.getValue();
      if (auto* slider = Part<host::Slider>(o, row.id, "Slider")) slider->SetValueWithoutNotify(static_cast<float>(v));
      if (host::Text* value = Part<host::Text>(o, row.id, "Value")) value->text = std::to_string(v) + " %";
      return;
    }
    case Kind::Choice: {
      const int i = row.getChoice();
      // An index outside the options gives an empty text instead of a read past the end of the
      // list. The options are text keys and are translated here.
      if (host::Text* t = Part<host::Text>(o, row.id, "Choice/Label"))
        t->text = i >= 0 && i < static_cast<int>(row.options.size()) ? Text(row.options[static_cast<std::size_t>(i)]) : "";
      return;
    }
  }
}

void SettingsScreen::Refresh() {
  for (const Row& row : rows_) RefreshRow(row);
}

bool SettingsScreen::ownsKeys() const {
  // closedFrame_ starts at -1, which matches no frame, so a screen that has not been closed yet
  // does not claim the keys.
  return isOpen() || closedFrame_ == static_cast<std::int64_t>(host::RT().time().frameCount);
}

void SettingsScreen::Open_OnClick() {
  // Makes the rows if the screen is opened before Start has run; after that it returns at once.
  // The refresh below picks up settings changed elsewhere since the last time.
  Build();
  EndCapture();
  Refresh();
  if (window && !window->activeSelf()) window->SetActive(true);
  FitPanel();
  if (scroll) scroll->SetVerticalNormalizedPosition(1.0f);
}

void SettingsScreen::Close_OnClick() {
  // Ended before the window is hidden, because Update does nothing on a closed screen and the
  // waiting slot would keep menu navigation held.
  EndCapture();
  if (window && window->activeSelf()) window->SetActive(false);
  closedFrame_ = static_cast<std::int64_t>(host::RT().time().frameCount);
}

void SettingsScreen::Defaults_OnClick() {
  EndCapture();
  // The reset itself happens in this log call's argument, since Reset returns the count for the
  // message. Removing the line would also remove the reset.
  host::log::Info("Settings: {} stored setting(s) put back to their defaults", PlayerSettings::Reset());
  Refresh();
}

void SettingsScreen::BeginCapture(const std::string& action, std::size_t slot) {
  const PlayerSettings::ControlAction* a = PlayerSettings::Controls().Find(action);
  // Accepts the key slots below kSlots, and kPadSlot for an action that has a pad button. An
  // unknown action or any other slot changes nothing, and a capture already waiting goes on.
  if (!a || (slot >= PlayerSettings::kSlots && !(slot == kPadSlot && a->hasPad))) return;
  // A slot that was still waiting is replaced, and the refresh below gives it back the text of its
  // stored key.
  capture_ = Capture{action, slot};
  host::NavigationGroup::HoldInput(true);  // the key pressed next is the one being bound
  captureFrame_ = static_cast<std::int64_t>(host::RT().time().frameCount);
  Refresh();
}

host::Key SettingsScreen::EmptiedOrDefault(const Capture& c) {
  // An empty slot is given its default back: so a key that cannot be pressed into a slot (Escape
  // cancels) can still be put back without putting back every other key.
  const PlayerSettings::ControlAction* a = PlayerSettings::Controls().Find(c.action);
  if (!a) return host::Key::Count;
  const host::Key now = c.slot == kPadSlot ? PlayerSettings::PadOf(*a) : PlayerSettings::KeysOf(*a)[c.slot];
  // Key::Count stands for no key. A filled slot is given it and becomes empty; an empty slot goes
  // on to the default. Two captures of a filled slot, each ended with Backspace, therefore bring
  // its default back.
  if (now != host::Key::Count) return host::Key::Count;
  return c.slot == kPadSlot ? a->pad : a->defaults[c.slot];
}

void SettingsScreen::EndCapture() {
  // The hold is released only if a slot was waiting, so the callers that end a capture as a
  // precaution do not lift a hold taken elsewhere.
  if (capture_) host::NavigationGroup::HoldInput(false);
  capture_.reset();
}

// Disabling the component stops Update, so a slot left waiting could no longer end its own capture
// and release the navigation hold.
void SettingsScreen::OnDisable() { EndCapture(); }

void SettingsScreen::FinishCapture(host::Key key) {
  // Needs a waiting capture. It is copied first because EndCapture clears it, and cleared before
  // the refresh so that the row shows its new key instead of the prompt.
  const Capture c = *capture_;
  EndCapture();
  if (c.slot == kPadSlot) PlayerSettings::SetPad(c.action, key);
  else PlayerSettings::SetKey(c.action, c.slot, key);
  Refresh();
}

void SettingsScreen::FitPanel() {
  const host::RectTransform* area = window ? window->GetComponent<host::RectTransform>() : nullptr;
  if (!area || !panel) return;
  const host::Rect room = area->rect();
  const host::Vec2 size = panel->sizeDelta();
  // A side of zero would divide by zero or give a meaningless scale, so the box keeps the scale it
  // has.
  if (size.x <= 0.0f || size.y <= 0.0f || room.width <= 0.0f || room.height <= 0.0f) return;
  // The tighter direction decides. With a margin of 24, a 1000 by 800 box in a 1280 by 720 window
  // gets the smaller of 1232 / 1000 and 672 / 800, so 0.84. The lower bound keeps the scale
  // positive when the margins exceed the window; maxScale must not be below it, as std::clamp
  // requires ordered bounds.
  const float scale = std::clamp(std::min((room.width - 2.0f * margin) / size.x, (room.height - 2.0f * margin) / size.y), 0.1f, maxScale);
  panel->transform().SetLocalScale(host::Vec3(scale, scale, 1.0f));
}

void SettingsScreen::Update() {
  if (!isOpen()) return;
  // Repeated each frame while open, so the box follows a window that is resized.
  FitPanel();
  const std::optional<host::Key> key = host::RT().input().FirstKeyDown();
  if (!key) return;
  if (!capture_) {
    if (*key == host::Key::Escape) Close_OnClick();
    return;
  }
  // The Return or pad A that pressed the slot is not the key it is given.
  if (captureFrame_ == static_cast<std::int64_t>(host::RT().time().frameCount)) return;
  // A key that the slot cannot take passes through the switch, fails the last test and leaves the
  // slot waiting.
  const bool padSlot = capture_->slot == kPadSlot;
  switch (*key) {
    case host::Key::Escape:
      // Cancels without storing, so the slot keeps its old key. The screen stays open; it takes
      // another Escape, with nothing waiting, to close it.
      EndCapture();
      Refresh();
      return;
    case host::Key::Backspace: FinishCapture(EmptiedOrDefault(*capture_)); return;
    // A key slot is the keyboard's: the pad's B backs out of it, its other buttons are ignored.
    case host::Key::GamepadB:
      // For a pad slot B is a candidate like other buttons, so it goes on to the test below the
      // switch.
      if (padSlot) break;
      EndCapture();
      Refresh();
      return;
    default: break;
  }
  // A pad slot takes a pad button and nothing else (the d-pad steps menus, Back is the help's;
  // keys are the keyboard's).
  if (padSlot ? PlayerSettings::PadButtonForActions(*key) : !host::IsGamepadKey(*key)) FinishCapture(*key);
}

std::optional<SettingsScreen::RowView> SettingsScreen::View(const std::string& rowId) const {
  for (const Row& row : rows_) {
    // A row whose object is gone is passed over, so it gives no view, just as an unknown id does.
    if (row.id != rowId || !row.object) continue;
    host::Object* o = row.object.get();
    RowView v;
    // Texts are read from the widgets, not from the settings, so the view shows what was last
    // refreshed. Parts hidden for the row's kind may still carry the template's values; a missing
    // part gives an empty text.
    const auto text = [&](const char* path) {
      const host::Text* t = Part<host::Text>(o, row.id, path);
      return t ? t->text : std::string();
    };
    v.label = text("Label");
    v.slot0 = text(kSlotLabels[0]);
    v.slot1 = text(kSlotLabels[1]);
    v.pad = text("Pad/Label");
    v.note = text("Note");
    v.choice = text("Choice/Label");
    if (const auto* toggle = Part<host::Toggle>(o, row.id, "Toggle")) v.toggle = toggle->isOn();
    if (const auto* slider = Part<host::Slider>(o, row.id, "Slider")) v.slider = slider->value();
    return v;
  }
  return std::nullopt;
}

host::Object* SettingsScreen::RowObject(const std::string& rowId) const {
  for (const Row& row : rows_)
    if (row.id == rowId) return row.object.get();
  // Null means an unknown id here, but a known row whose object is gone gives null as well.
  return nullptr;
}
