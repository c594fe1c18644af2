#pragma once
// PlayerNotice: what the player in the window is told when the game cannot keep their progress as
// usual (the store cannot be saved to, was found damaged and set aside, or the profile is in use
// by another game), as a message box they dismiss. The same text goes to the log in every run.

#include <string>

#include "app/ProfileLock.h"
#include "engine/prefs/PrefsStore.h"

struct PlayerNotice {
  std::string title;
  std::string text;  // empty: nothing to tell
};

// What to tell about the store just opened; an empty text when it works as it should.
PlayerNotice StoreNotice(const host::PrefsStore& store);
// What to tell about the platform outbox just opened when the store itself works: its batches
// live in memory only (empty when the outbox keeps them in its file, or the store's notice says it).
PlayerNotice OutboxNotice(const host::PrefsStore& store, bool outboxPersistent, const std::filesystem::path& outboxPath);
// Why this game does not start: another process has the profile.
PlayerNotice ProfileInUseNotice(const ProfileLock& lock, const std::filesystem::path& storePath);

// A modal message box (over the game window when there is one); it returns when dismissed.
void ShowPlayerNotice(const PlayerNotice& notice);
