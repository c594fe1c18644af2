#pragma once
// NavigationGroup: a panel a gamepad can work. The live group is the most recently enabled of the
// active groups that has a widget the pad can reach; only it listens. In it, GamepadUp, Down, Left
// and Right move a highlight to the nearest reachable widget that way (again and again while held,
// after a short delay), GamepadA presses the
// highlighted one (Selectable::OnSubmit) and GamepadB presses cancelButton (backing out).
//
// The widgets are the Selectables under the group's object, or on every canvas with wholeScreen.
// A widget is reachable as a finger would find it (CanReach): usable, its centre on the screen,
// at least kMinPixels across, and a tap at its centre landing on it, so a panel laid over others
// leaves only its own widgets and a widget tweened away or shrunk to nothing is skipped. A widget
// scrolled out of its scroll view is reachable while the view is, and the view scrolls to show it
// when the highlight goes there. A widget may take a step itself (Selectable::OnPadStep: a
// slider moves along its length) and keep the highlight.
//
// The keyboard works the live group too: the arrow keys step as the d-pad does (the first press
// in a panel only shows the highlight where it starts), and Return then presses as A does; while a settings
// screen waits for a key or button to bind, it holds the input (HoldInput) and no group steps or
// presses, up to and including the frame the hold ends in. In play no group is live, so the
// arrows drive the crane.
//
// The highlight shows while a pad is the device in use (Input::UsingGamepad), or once the arrows
// have stepped in the group: a frame drawn
// around the widget, which also shows its highlighted state. It starts on firstSelected (else
// the top-left widget) each time the group is enabled, stays on firstSelected until the player
// steps even if that widget comes into reach later, and goes back there when its widget goes out
// of reach. What a pad's buttons do depends on those buttons alone, not on whether the frame was
// showing before (a stick, whose use is not a key, shows it too), so a replayed run of keys works
// the menus as the player did.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace host {

class Button;
class Selectable;

class NavigationGroup : public Component {
  HOST_COMPONENT(NavigationGroup)

 public:
  static void Describe(TypeBuilder<NavigationGroup>& b);

  Ref<Selectable> firstSelected;  // none: the top-left reachable widget
  Ref<Button> cancelButton;       // pressed by B; none: B does nothing here
  bool wholeScreen = false;       // the widgets of every canvas, not only those under this object
  Color highlightColor{1.0f, 0.76f, 0.1f, 1.0f};

  // Pixels a widget must measure across (both ways) to be reachable.
  static constexpr float kMinPixels = 8.0f;
  // A widget the pad can reach now (see the header comment).
  static bool CanReach(const Selectable& widget);
  // The group listening this frame; none when no panel that takes the pad is up (then the pad's
  // buttons are the play screen's: A grabs, see Grabber).
  static NavigationGroup* Live();

  Selectable* selected() const;
  // The highlight is drawn this frame.
  bool highlightShown() const { return shown_; }
  // The keys and pad buttons are someone else's (a key being bound) from now until the frame in
  // which the hold ends, that frame included, whichever runs first in it.
  static void HoldInput(bool held) {
    if (inputHeld_ && !held) releasedFrame_ = static_cast<std::int64_t>(Time::frameCount());
    inputHeld_ = held;
  }
  static bool inputHeld() { return inputHeld_ || releasedFrame_ == static_cast<std::int64_t>(Time::frameCount()); }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // The widgets a step may reach now, into out (cleared first; a kept buffer spares the
  // allocations of a pad player's frames).
  void Reachable(std::vector<Selectable*>& out) const;
  void Select(Selectable* widget);
  void ShowHighlight(bool show);

  std::uint64_t enabledOrder_ = 0;
  Ref<Selectable> selected_;
  std::vector<Selectable*> widgets_;  // Update's reachable widgets, kept
  Ref<Object> highlight_;  // the frame, a child of the selected widget
  bool shown_ = false;
  bool stepped_ = false;  // the player has moved the highlight since the group was enabled
  bool keyboardSteps_ = false;  // the arrows have stepped here since the group was enabled
  static inline bool inputHeld_ = false;
  static inline std::int64_t releasedFrame_ = -1;
  float repeatIn_ = 0.0f;     // real seconds until a held direction steps again
  bool repeatArmed_ = false;  // the direction held was pressed while this group listened
};

}  // namespace host
