#pragma once
// RankUpController: the full-screen panel shown when a completed level raises the player's rank.
// It opens on the old rank's title and badge, fills the badge's ring, swaps to the new badge,
// title and hourly wage, and finally shows its next control, which hides the panel and returns to
// the level's win sequence. Hidden (editor state) → ShowRankUpPanel → show routine → waiting for
// the next control → HideRankUpPanel. All waits are seconds of scaled time.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenRotation.h"
#include "engine/anim/TweenScale.h"

class RankUpController : public host::Component {
  HOST_COMPONENT(RankUpController)
 public:
  static void Describe(host::TypeBuilder<RankUpController>& t);

  // ---- scene ----
  host::Ref<host::Image> panelImage;  // catches touches while the panel is shown
  host::Ref<host::TweenAlpha> panelAlphaTween;
  host::Ref<host::TweenScale> pinwheelScaleTween;
  host::Ref<host::TweenScale> windowScaleTween;
  host::Ref<host::Text> titleText;
  host::Ref<host::TweenScale> titleScaleTween;
  host::Ref<host::Image> badgeImage;
  std::vector<host::Sprite> badges;      // per rank 0..5
  std::vector<host::Color> badgeColors;  // ring colour per rank 0..5
  host::Ref<host::Image> badgeColorFillImage;  // the ring; fill amount 0..1
  host::Ref<host::Animator> badgeFillAnim;     // plays "FillAnim" when the ring completes
  host::Ref<host::TweenScale> badgeFillScaleTween;
  host::Ref<host::TweenScale> badgePulseScaleTween;
  host::Ref<host::TweenRotation> badgeRotationTween;
  host::Ref<host::TweenScale> wageTitleScaleTween;
  host::Ref<host::Text> wageText;
  host::Ref<host::TweenScale> wageNumberScaleTween;
  host::Ref<host::TweenScale> wageArrowScaleTween;
  host::Ref<host::TweenScale> nextArrowScaleTween;

  // Shows the panel for the rank now held in PlayerData::currentRank (the rank just reached,
  // normally 1..5). At rank 0 there is no previous rank: the panel shows rank 0 with nothing to
  // fill, and a warning is logged.
  void ShowRankUpPanel();
  // Bound to the panel's next control, together with LevelController::ReturnFromRankUp.
  void HideRankUpPanel();

  // R released: ShowRankUpPanel (developer shortcut).
  void Update() override;

 private:
  host::Routine ShowRoutine(int rank);
};
