// The stored and replayed form of an action's two key slots, apart from the rest of the settings
// so that what reads replays (and its fuzzer) needs the key names alone.
#include "game/PlayerSettings.h"

namespace PlayerSettings {

using host::Key;

std::optional<Slots> ParseSlots(std::string_view text) {
  Slots slots{Key::Count, Key::Count};
  std::size_t slot = 0, from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    const std::string_view name = text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (slot >= kSlots) return std::nullopt;
    if (!name.empty()) {
      const std::optional<Key> k = host::KeyFromName(name);
      if (!k || *k == Key::Count) return std::nullopt;
      slots[slot] = *k;
    }
    ++slot;
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return slot == kSlots ? std::optional<Slots>(slots) : std::nullopt;
}

std::string SlotsText(const Slots& slots) {
  std::string out;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (i) out += ',';
    if (slots[i] != Key::Count) out += host::KeyName(slots[i]);
  }
  return out;
}

}  // namespace PlayerSettings
