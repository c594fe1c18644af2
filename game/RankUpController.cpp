/*
 * Stages the rank-up panel as a timed sequence. ShowRankUpPanel sets the old rank's title, badge
 * and ring at once, then starts ShowRoutine, which waits between steps and swaps in the new rank's
 * badge, title and wage. The routine gets the rank as an argument, so it stays with that rank
 * whatever PlayerData::currentRank becomes later. HideRankUpPanel runs the opening tweens
 * backwards. Scene references may be unset: a missing one skips its own step and the rest of the
 * sequence goes on.
 */
#include "game/RankUpController.h"

#include <cstddef>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/GameState.h"
#include "game/Money.h"
#include "game/PlayerData.h"

HOST_DEFINE_TYPE(RankUpController, "RankUpController")

namespace {
template <class T>
void Play(const host::Ref<T>& tween, bool forward = true) {
  if (tween) tween->Play(forward);
}
// A missing tween counts as 0 seconds, so a wait built on it shrinks to its fixed part, such as
// the 0.3 s after the window.
template <class T>
float Duration(const host::Ref<T>& tween) {
  return tween ? tween->duration : 0.0f;
}
// Guards the rankStrings and rankWages lookups, which have no bounds check of their own; badges
// and badgeColors are checked against their sizes where they are used.
bool InRange(int r) { return r >= 0 && r < PlayerData::kRanks; }
}  // namespace

void RankUpController::Describe(host::TypeBuilder<RankUpController>& t) {
  t.Field("panelImage", &RankUpController::panelImage)
      .Field("panelAlphaTween", &RankUpController::panelAlphaTween)
      .Field("pinwheelScaleTween", &RankUpController::pinwheelScaleTween)
      .Field("windowScaleTween", &RankUpController::windowScaleTween)
      .Field("titleText", &RankUpController::titleText)
      .Field("titleScaleTween", &RankUpController::titleScaleTween)
      .Field("badgeImage", &RankUpController::badgeImage)
      .Field("badges", &RankUpController::badges)
      .Field("badgeColors", &RankUpController::badgeColors)
      .Field("badgeColorFillImage", &RankUpController::badgeColorFillImage)
      .Field("badgeFillAnim", &RankUpController::badgeFillAnim)
      .Field("badgeFillScaleTween", &RankUpController::badgeFillScaleTween)
      .Field("badgePulseScaleTween", &RankUpController::badgePulseScaleTween)
      .Field("badgeRotationTween", &RankUpController::badgeRotationTween)
      .Field("wageTitleScaleTween", &RankUpController::wageTitleScaleTween)
      .Field("wageText", &RankUpController::wageText)
      .Field("wageNumberScaleTween", &RankUpController::wageNumberScaleTween)
      .Field("wageArrowScaleTween", &RankUpController::wageArrowScaleTween)
      .Field("nextArrowScaleTween", &RankUpController::nextArrowScaleTween)
      .Message("ShowRankUpPanel", &RankUpController::ShowRankUpPanel)
      .Message("HideRankUpPanel", &RankUpController::HideRankUpPanel);
}

void RankUpController::ShowRankUpPanel() {
  const int r = PlayerData::currentRank;
  if (!InRange(r)) {
    host::log::Error("Rank-up panel: rank {} is outside 0..{}; not shown", r, PlayerData::kTopRank);
    return;
  }
  // The panel opens on the rank left behind; at rank 0 there is none, so it opens on rank 0
  // itself and the ring has nothing to fill.
  int from = r - 1;
  if (r == 0) {
    host::log::Warning("Rank-up panel shown at rank 0: there is no previous rank");
    from = 0;
  }
  const auto i = static_cast<std::size_t>(from);
  if (titleText) titleText->text = PlayerData::rankStrings[i];
  if (badgeImage && i < badges.size()) badgeImage->sprite = badges[i];
  if (badgeColorFillImage && i < badgeColors.size()) badgeColorFillImage->color = badgeColors[i];
  // Ranks 1 to 3 start with one quarter per rank already behind the player: reaching rank 2 gives
  // from = 1 and a ring at 0.25. From rank 4 on, the ring starts with the fill it already has.
  if (badgeColorFillImage && r <= 3) badgeColorFillImage->SetFillAmount(static_cast<float>(from) * 0.25f);
  StartRoutine(ShowRoutine(r));
}

host::Routine RankUpController::ShowRoutine(int rank) {
  const auto i = static_cast<std::size_t>(rank);
  co_yield host::WaitForSeconds(0.4f);

  Play(titleScaleTween);
  // Touches are caught from the start of the fade-in, not from its end.
  if (panelImage) panelImage->raycastTarget = true;
  Play(panelAlphaTween);
  co_yield host::WaitForSeconds(0.4f);

  Play(pinwheelScaleTween);
  Play(windowScaleTween);
  co_yield host::WaitForSeconds(Duration(windowScaleTween) + 0.3f);

  // Ring: an apprentice stage fills one more quarter at frame-time speed; journeyperson and
  // master fill the whole ring at twice that and play the completion effect.
  if (rank <= 3) {
    // Rank 2 fills from 0.25 to 0.5, which takes about a quarter of a second because the fill
    // grows by the frame time. At rank 0 the target is 0, so the loop body does not run.
    const float target = static_cast<float>(rank) * 0.25f;
    while (badgeColorFillImage && badgeColorFillImage->fillAmount() < target) {
      badgeColorFillImage->SetFillAmount(badgeColorFillImage->fillAmount() + host::Time::deltaTime());
      co_yield host::NextFrame();
    }
    co_yield host::WaitForSeconds(0.1f);
  } else {
    // At double speed an empty ring takes about half a second. Without a ring image the loop is
    // skipped and the effects below still play.
    while (badgeColorFillImage && badgeColorFillImage->fillAmount() < 1.0f) {
      badgeColorFillImage->SetFillAmount(badgeColorFillImage->fillAmount() + 2.0f * host::Time::deltaTime());
      co_yield host::NextFrame();
    }
    if (badgeFillAnim) badgeFillAnim->Play("FillAnim");
    Play(badgeFillScaleTween);
    co_yield host::WaitForSeconds(0.1f);
  }

  // The new badge appears only now, after the ring has filled around the old one.
  if (badgeImage && i < badges.size()) badgeImage->sprite = badges[i];
  Play(badgePulseScaleTween);
  Play(badgeRotationTween);
  co_yield host::WaitForSeconds(Duration(badgePulseScaleTween) + 0.4f);

  // Ranks 4 and up end with an empty ring, while ranks 1 to 3 keep the quarters they have reached.
  if (rank >= 4 && badgeColorFillImage) badgeColorFillImage->SetFillAmount(0.0f);
  Play(titleScaleTween, false);
  // Waits out the backward tween so that the old title is not replaced while it is still moving
  // away.
  co_yield host::WaitForSeconds(Duration(titleScaleTween));

  if (titleText) titleText->text = PlayerData::rankStrings[i];
  Play(titleScaleTween);
  co_yield host::WaitForSeconds(Duration(titleScaleTween) + 0.5f);

  Play(wageTitleScaleTween);
  co_yield host::WaitForSeconds(0.25f);

  if (wageText) wageText->text = Money::FormatC0(PlayerData::rankWages[i]) + "/hr";
  Play(wageNumberScaleTween);
  co_yield host::WaitForSeconds(0.5f);

  Play(wageArrowScaleTween);
  co_yield host::WaitForSeconds(0.7f);

  Play(nextArrowScaleTween);
}

void RankUpController::HideRankUpPanel() {
  Play(panelAlphaTween, false);
  // Touches stop being caught at once, without waiting for the fade-out to finish.
  if (panelImage) panelImage->raycastTarget = false;
  Play(pinwheelScaleTween, false);
  Play(windowScaleTween, false);
}

void RankUpController::Update() {
  // Replays the panel for the rank the player already has; the rank itself is not changed.
  if (DeveloperMode() && host::Input::GetKeyUp(host::Key::R)) ShowRankUpPanel();
}
