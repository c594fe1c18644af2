#pragma once
// SettingsScreen: the player's settings (PlayerSettings), opened from the main menu and the pause
// menu. A scrolling list of rows, each made from one row template whose widgets are shown as the
// row needs them: a section heading; an action with its two key slots and, for one a pad's button
// does, its pad slot (click a slot, then press the new key or pad button: Escape cancels,
// Backspace empties the slot or, on an empty one, puts its default back, the pad's B backs out of
// a key slot; a key or button another action
// also uses is marked on both rows); an on/off switch; a slider with its value; a choice that steps through its
// options on each click. Every change is stored and applied at once; Defaults puts everything
// back. The labels come from the game's text table in the player's language. The box keeps its
// proportions and grows to the window's width or height, so a small or tall screen still reads it.
//
// While the screen is open it owns the keys: Escape (with no slot waiting) closes it, and the
// pause menu under it ignores its own keys (ownsKeys).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
// Toggle.h reads its group through a Ref and needs the complete type first.
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Toggle.h"
#include "game/GameTexts.h"
#include "game/PlayerSettings.h"

class SettingsScreen : public host::Component {
  HOST_COMPONENT(SettingsScreen)
 public:
  static void Describe(host::TypeBuilder<SettingsScreen>& t);

  // ---- scene ----
  host::Ref<host::Object> window;          // shown while open; covers the screen
  host::Ref<host::RectTransform> panel;    // the screen's box, scaled to fill the window's width or height
  float margin = 24.0f;                    // canvas units kept free round the box
  float maxScale = 1.3f;                   // the box grows at most this much on a roomy screen
  host::Ref<host::RectTransform> content;  // the list's content; rows go in it, top down
  host::Ref<host::ScrollRect> scroll;
  host::Ref<host::Object> rowTemplate;
  host::Ref<host::Text> titleLabel, hintLabel, backLabel, defaultsLabel;
  std::vector<host::Ref<host::Text>> openerLabels;  // the buttons that open the screen, named by it
  float rowHeight = 52.0f;

  bool isOpen() const { return window && window->activeSelf(); }
  // Open, or closed within this frame (the key that closed it must not reach the menu below).
  bool ownsKeys() const;

  void Open_OnClick();
  void Close_OnClick();
  void Defaults_OnClick();

  // Waits for a key for the action's slot (as a click on the slot does); slot kPadSlot is its pad
  // button's.
  static constexpr std::size_t kPadSlot = PlayerSettings::kSlots;
  void BeginCapture(const std::string& action, std::size_t slot);
  bool capturing() const { return capture_.has_value(); }

  // What the rows show now, for tests: the row's label and, by kind, its key slots' texts, the
  // switch, the slider's value or the choice's text, and the conflict note.
  struct RowView {
    std::string label, slot0, slot1, pad, note, choice;
    bool toggle = false;
    float slider = 0.0f;
  };
  std::optional<RowView> View(const std::string& rowId) const;
  // The row's widgets, for tests that click them.
  host::Object* RowObject(const std::string& rowId) const;

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  enum class Kind { Heading, Keys, Toggle, Slider, Choice };
  struct Row {
    Kind kind = Kind::Heading;
    std::string id;  // an action's name, or the setting's own name
    std::string label;
    host::Ref<host::Object> object;
    // Toggle rows.
    std::function<bool()> getOn;
    std::function<void(bool)> setOn;
    // Slider rows (whole percent).
    int min = 0, max = 100;
    std::function<int()> getValue;
    std::function<void(int)> setValue;
    // Choice rows: option text keys, the current index, the new index.
    std::vector<std::string> options;
    std::function<int()> getChoice;
    std::function<void(int)> setChoice;
  };
  struct Capture {
    std::string action;
    std::size_t slot = 0;
  };

  static Row MakeRow(Kind kind, std::string id, std::string label);
  std::string Text(const std::string& key) const;
  void Build();
  void AddRow(Row row);
  // A toggle row labelled by labelKey's text (or by label when given).
  void AddToggle(std::string id, const std::string& labelKey, std::function<bool()> get, std::function<void(bool)> set,
                 std::string label = {});
  void AddSlider(std::string id, std::string label, int min, int max, std::function<int()> get, std::function<void(int)> set);
  void AddChoice(std::string id, const std::string& labelKey, std::vector<std::string> options, std::function<int()> get,
                 std::function<void(int)> set);
  void Refresh();
  void RefreshRow(const Row& row);
  void FinishCapture(host::Key key);
  void EndCapture();  // no slot waits any more; the panels hear the input again
  // What Backspace gives the slot: nothing, or its default when it is empty already.
  static host::Key EmptiedOrDefault(const Capture& c);
  // Scales the box so its text reads as large as the screen allows.
  void FitPanel();

  GameTexts texts_;
  std::vector<Row> rows_;
  bool built_ = false;
  std::optional<Capture> capture_;
  std::int64_t closedFrame_ = -1;
  std::int64_t captureFrame_ = -1;  // the frame the capture began in
};
