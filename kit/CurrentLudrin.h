#pragma once
// CurrentLudrin: the signed-in player's record, process-wide. Its id prefixes every per-player
// progress key, so every reader of progress reads `luid` directly at the moment it builds a key.
//
// So far the record holds the id alone. The rest of the player record is added to this class as
// it is built; each new field gets its initial value back in Reset(), which tests and the headless
// runner rely on to start clean.

#include <string>

namespace Tavrel::Lumbrix {

class CurrentLudrin {
 public:
  CurrentLudrin() = delete;

  // The signed-in player's platform id; empty while nobody is signed in, so the keys of the
  // anonymous player have no prefix.
  static inline std::string luid;

  // Every field back to its initial value (nobody signed in).
  static void Reset();
};

}  // namespace Tavrel::Lumbrix
