/*
 * Fills one label from the translation table. SetText takes the language and the text from the
 * manager instance, writes the text component on the same object, then applies the position for
 * that language; SetKey changes the key and runs the same path. Without a manager nothing on the
 * label changes, whereas a missing text component still lets the position be set.
 */
#include "kit/localization/TLXLocalizedText.h"

#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "kit/CurrentLudrin.h"
#include "kit/localization/TLXLocalizationManager.h"

namespace Tavrel::Lumbrix {
namespace {

constexpr std::string_view kAddressMarker = "{address}";

// One pass, so an address that itself holds the marker is not expanded again.
std::string ReplaceAll(std::string_view text, std::string_view marker, std::string_view with) {
  // The search runs over the source text, never over out, and resumes behind each marker. For "To
  // {address}!" the loop appends "To " and the replacement, and the tail "!" follows after it. The
  // marker must not be empty, or from would never advance.
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, from)) {
    out.append(text.substr(from, at - from)).append(with);
    from = at + marker.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

HOST_DEFINE_TYPE(TLXLocalizedText, "TLXLocalizedText")

void TLXLocalizedText::Describe(host::TypeBuilder<TLXLocalizedText>& t) {
  t.Field("key", &TLXLocalizedText::key)
      .Field("englishSize", &TLXLocalizedText::englishSize)
      .Field("spanishSize", &TLXLocalizedText::spanishSize)
      .Field("isSized", &TLXLocalizedText::isSized)
      .Field("isChangedPosition", &TLXLocalizedText::isChangedPosition)
      .Field("englishPosition", &TLXLocalizedText::englishPosition)
      .Field("spanishPosition", &TLXLocalizedText::spanishPosition)
      .Field("suppress", &TLXLocalizedText::suppress)
      .Message("SetText", &TLXLocalizedText::SetText);
}

void TLXLocalizedText::SetKey(std::string newKey) {
  key = std::move(newKey);
  SetText();
}

void TLXLocalizedText::SetText() {
  if (suppress) return;
  const TLXLocalizationManager* manager = TLXLocalizationManager::instance.get();
  if (!manager) {
    host::log::Warning("TLXLocalizedText on '{}': no localization manager; key '{}' left unshown", gameObject().name, key);
    return;
  }
  // Any language other than English takes the Spanish size and position.
  const bool english = manager->GameLanguage() == Language::ENGLISH;

  if (auto* label = gameObject().GetComponent<host::Text>()) {
    std::string value = manager->GetLocalizedValue(key);
    // An unknown key is not empty here: it arrives as the manager's missingTextString and is
    // shown, unless that string is itself empty.
    if (!value.empty()) label->text = std::move(value);
    // Works on the label's current text, so a marker is also replaced in a text that stayed
    // because the translation was empty.
    if (key == "Email1" || key == "Email2") label->text = ReplaceAll(label->text, kAddressMarker, CurrentLudrin::emailAddr);
    if (isSized) label->fontSize = english ? englishSize : spanishSize;
  } else {
    host::log::Warning("TLXLocalizedText on '{}' has no text label; key '{}' left unshown", gameObject().name, key);
  }

  if (isChangedPosition) {
    const host::Vec2 p = english ? englishPosition : spanishPosition;
    transform().SetLocalPosition(host::Vec3(p.x, p.y, 0.0f));
  }
}

}  // namespace Tavrel::Lumbrix
