#pragma once
// TLXLocalizedText: a label whose text comes from the translation table by key, with a font size
// and a position per language. It sits beside the label's host::Text and does nothing by itself:
// the manager fills it when the manager starts or the language changes, and SetKey fills it anew.
//
// The keys "Email1" and "Email2" take the signed-in player's e-mail address in place of every
// "{address}" in their text.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace Tavrel::Lumbrix {

class TLXLocalizedText : public host::Component {
  HOST_COMPONENT(TLXLocalizedText)
 public:
  static void Describe(host::TypeBuilder<TLXLocalizedText>& t);

  // ---- editor ----
  std::string key;
  // Font sizes per language, used when isSized.
  int englishSize = 0;
  int spanishSize = 0;
  bool isSized = false;
  // Local x and y per language, used when isChangedPosition.
  bool isChangedPosition = false;
  host::Vec2 englishPosition{0.0f};
  host::Vec2 spanishPosition{0.0f};
  // When set, the label keeps its text, size and position whatever happens.
  bool suppress = false;

  // key = newKey, then SetText (also when the key is the one it had).
  void SetKey(std::string newKey);
  // Unless suppressed: the text of key in the manager's shown language (an empty translation
  // leaves the current text), the e-mail address for "Email1"/"Email2", then size and position.
  void SetText();
};

}  // namespace Tavrel::Lumbrix
