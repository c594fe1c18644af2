/*
 * Turns the state of the opened store, the outbox and the profile lock into a title and a text,
 * and puts them in a message box. The composing functions only read what they are given and return
 * a PlayerNotice. ShowPlayerNotice skips a notice without text, so a caller can pass on whatever
 * it got.
 */
#include "app/PlayerNotice.h"

#include <SDL.h>

#include "engine/core/Log.h"

// Message boxes do not wrap lines: the texts carry their own line breaks.
PlayerNotice StoreNotice(const host::PrefsStore& store) {
  PlayerNotice notice;
  // Set before any problem is known, so test text, not title, to see whether there is something to
  // tell.
  notice.title = "Jibstack: progress";
  const std::string where = store.path().string();
  const std::string keptAside =
      store.setAsidePath().empty() ? std::string() : "\n\nThe damaged file was kept as\n" + store.setAsidePath().string();
  // Must come before the next case, whose text would otherwise name an empty path.
  if (where.empty() && !store.fallbackReason().empty()) {
    notice.text = "Your progress cannot be saved: no folder for it was found\n(neither XDG_DATA_HOME nor a home folder)."
                  "\n\nYou can play on, but nothing you do now will be kept.";
  } else if (!store.fallbackReason().empty()) {
    notice.text = store.unwritable()
                      ? "Your progress cannot be saved. The file\n" + where + "\ncannot be written (" +
                            store.fallbackReason() +
                            ").\n\nYou can play on with the progress it holds,\nbut nothing you do now will be kept."
                      : "Your progress cannot be loaded or saved. The file\n" + where + "\ncannot be used (" +
                            store.fallbackReason() + ").\n\nYou can play on, but nothing you do now will be kept.";
    // Both can hold at once: a damaged file was moved aside, and the store still has a
    // fallbackReason.
    notice.text += keptAside;
  } else if (!store.setAsidePath().empty()) {
    notice.text = "Your saved progress was damaged and could not be read,\nso the game starts afresh." + keptAside;
  }
  return notice;
}

PlayerNotice OutboxNotice(const host::PrefsStore& store, bool outboxPersistent, const std::filesystem::path& outboxPath) {
  PlayerNotice notice;
  if (outboxPersistent || !store.persistent()) return notice;
  notice.title = "Jibstack: badges and events";
  notice.text = "The file that keeps your badges and game events until they are sent,\n" + outboxPath.string() +
                "\ncannot be written.\n\nYou can play on; what is not sent before you quit will be lost.";
  return notice;
}

PlayerNotice ProfileInUseNotice(const ProfileLock& lock, const std::filesystem::path& storePath) {
  PlayerNotice notice;
  notice.title = "Jibstack is already running";
  // With holder 4321 the text reads "Another Jibstack (process 4321) is already playing"; with 0
  // the process is left out.
  const std::string who = lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : std::string();
  notice.text = "Another Jibstack" + who + " is already playing with the progress in\n" + storePath.string() +
                "\n\nClose it first: two games on one profile would write over each other's progress.";
  return notice;
}

void ShowPlayerNotice(const PlayerNotice& notice) {
  if (notice.text.empty()) return;
  // A null window is allowed and gives a box without a parent. If SDL cannot show the box, the
  // text goes to the log so that it is not lost.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, notice.title.c_str(), notice.text.c_str(),
                               SDL_GL_GetCurrentWindow()) != 0) {
    host::log::Warning("The notice could not be shown ({}): {}", SDL_GetError(), notice.text);
  }
}
