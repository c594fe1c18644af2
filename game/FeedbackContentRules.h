#pragma once
// What the game's visual feedback needs from its content, checked by `jibstack --check-content`:
// - each component whose feedback is drawn from content (markers, hold timers, the bonus window,
//   the result and rank-up panels, zones, level buttons, the chooser's badge, the grab button)
//   has every template, picture, tween, image and text it shows bound, and its picture lists
//   full (a badge per rank);
// - the cost markers' templates carry their amount's text on their first child, and a time bar
//   has a bonus window following it;
// - no stretched rectangle keeps the default size delta of 100 x 100 (it would overhang its
//   parent by 50 units on every side).

// Adds the rules to the content checker; call once (host::ClearContentRules removes them).
void AddFeedbackContentRules();
