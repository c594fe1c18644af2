/*
 * Fills and animates the panel that closes a level. Win and Lose are routines sharing SetUpPanel,
 * ShowLedger and BlockThePlayScene. Win counts up earnings, bonuses, damage and balance step by
 * step, keeping the running balance in LevelController::currentValue, while Lose writes its
 * figures at once and then brings the panel in. Both hold the LevelController by reference across
 * their waits, so it must outlive them; the outcome is their own copy.
 */
#include "game/ResultPanelPresenter.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/LevelController.h"
#include "game/Money.h"
#include "game/PlayerData.h"

namespace {

constexpr float kCountWait = 0.016f;  // seconds between two steps of a count

const host::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const host::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

// |v| formatted "C0" (INT_MIN, which has no int absolute value, reads as INT_MAX).
std::string AbsC0(int v) { return Money::FormatC0(v == INT_MIN ? INT_MAX : std::abs(v)); }

void SetText(const host::Ref<host::Text>& t, std::string_view s) {
  if (t) t->text = std::string(s);
}
template <class T>
void Play(const host::Ref<T>& tween, bool forward = true) {
  if (tween) tween->Play(forward);
}
void SetScaleOne(const host::Ref<host::Image>& image) {
  if (image) image->transform().SetLocalScale(host::Vec3(1.0f, 1.0f, 1.0f));
}
void Tick(const host::Ref<host::Image>& image, const host::Sprite& sprite) {
  if (image) image->sprite = sprite;
}

// What both panels do first: the sticks fade, next is off, the title and the reason say how the
// level ended, the figures are emptied and the hours shown.
void SetUpPanel(LevelController& lc, const LevelOutcome& outcome) {
  Play(lc.controlSticksCanvasALpha, false);
  // Next stays off until Win turns it on at its very end; Lose leaves it off.
  if (lc.nextButton) lc.nextButton->interactable = false;
  lc.running = false;
  SetText(lc.winPanelTitle, ResultTitle(outcome));
  SetText(lc.resultReasonText, ResultReason(outcome));
  SetText(lc.earningsText, "");
  SetText(lc.damageText, "");
  SetText(lc.totalText, "");
  SetText(lc.wagesText, "");
  SetText(lc.hoursText, lc.levelData ? fmt::format("{}", lc.levelData->jobHours) : std::string());
  if (lc.damageLedgerEmptyText) lc.damageLedgerEmptyText->gameObject().SetActive(false);
}

// A bonus row comes in; 0.2 s later its mark is ticked.
void BringInRow(const host::Ref<host::TweenAlpha>& alpha, const host::Ref<host::TweenScale>& scale) {
  Play(alpha);
  Play(scale);
}
void TickMark(const host::Ref<host::Image>& mark, const host::Sprite& tick, const host::Ref<host::TweenScale>& scale,
              const host::Ref<host::TweenAlpha>& alpha) {
  Tick(mark, tick);
  Play(scale);
  Play(alpha);
}

// Null when the row has no child of that name or the child has no text, so a row template may
// leave out a column.
host::Text* ChildText(host::Object& row, std::string_view name) {
  host::Transform* child = row.transform().Find(name);
  return child ? child->gameObject().GetComponent<host::Text>() : nullptr;
}

// The ledger's rows under the scroll view's content, one below the other from its top, the
// content as tall as they are, scrolled to its top; the empty line when nothing was damaged.
void ShowLedger(LevelController& lc) {
  const std::vector<DamageLedgerRow> rows = lc.damageLedger.Rows();
  if (lc.damageLedgerEmptyText) lc.damageLedgerEmptyText->gameObject().SetActive(rows.empty());
  host::ScrollRect* scroll = lc.damageLedgerScroll.get();
  host::RectTransform* content = scroll ? scroll->content.get() : nullptr;
  // The empty line is already set by now, so it is right even when there is no scroll view or row
  // template.
  if (!content || !lc.damageLedgerRowTemplate) return;
  host::Runtime& rt = *host::Runtime::Current();
  // Goes from last to first so that the remaining indices stay valid even if a destroyed child
  // leaves the list at once.
  for (int i = content->transform().childCount() - 1; i >= 0; --i) rt.Destroy(&content->transform().GetChild(i)->gameObject());
  float top = 0.0f;
  for (const DamageLedgerRow& row : rows) {
    host::Object* line = rt.Instantiate(*lc.damageLedgerRowTemplate, &content->transform());
    line->transform().SetLocalScale(host::Vec3(1.0f, 1.0f, 1.0f));
    host::RectTransform& r = host::RectTransform::Ensure(*line);
    // Rows go down from the top, hence the negative offset: three rows 40 high sit at 0, -40 and
    // -80, and top ends at 120, the height the content gets.
    r.SetAnchoredPosition(host::Vec2(0.0f, -top));
    top += r.rect().height;
    if (host::Text* t = ChildText(*line, "What")) t->text = LedgerLabel(row);
    if (host::Text* t = ChildText(*line, "Count")) t->text = fmt::format("\u00d7{}", row.count);
    if (host::Text* t = ChildText(*line, "Cost")) t->text = "-" + Money::FormatC0(row.cost);
  }
  content->SetSizeWithCurrentAnchors(1, top);
  // 1 is the top. Set after the height, because the position is relative to the content's size.
  scroll->SetVerticalNormalizedPosition(1.0f);
}

// Makes the blocker catch touches straight away. Its tween plays only after the opening wait, and
// the scene must not react in the meantime.
void BlockThePlayScene(LevelController& lc) {
  if (lc.blockerTween)
    if (auto* image = lc.blockerTween->gameObject().GetComponent<host::Graphic>()) image->raycastTarget = true;
}

}  // namespace

// Picks a step that shrinks as the counter nears its target, so large sums count quickly and still
// land exactly. From 0 to 1234 the counter goes 1000, 1100, 1200, 1210, 1220, 1230, then by ones:
// ten steps. The comparisons are strict, so a step cannot overshoot while a difference remains. At
// no difference it still returns 1, so callers must test for the end first.
int ResultPanelPresenter::CountStep(int target, int counter) {
  // Widened to 64 bits so that the difference of two far-apart ints cannot overflow.
  const std::int64_t d = std::llabs(static_cast<std::int64_t>(target) - counter);
  if (d > 1000) return 1000;
  if (d > 100) return 100;
  if (d > 10) return 10;
  return 1;
}

host::Routine ResultPanelPresenter::Win(LevelController& lc, LevelOutcome outcome) {
  // ---- set-up ----
  SetUpPanel(lc, outcome);
  // Only the picture is chosen here; it comes in after the bonus rows.
  if (lc.goodJobImage) lc.goodJobImage->sprite = outcome.noDamageGoal ? lc.greatSprite : lc.badSprite;
  lc.levelValue = outcome.pay;
  // Damage booked since the level ended (behind a rank-up panel) is taken off too.
  lc.currentValue = SaturatingSub(outcome.pay, lc.damageDone);
  SetText(lc.wagesText, Money::FormatC0(outcome.wage));
  BlockThePlayScene(lc);

  // ---- panel in; at once when coming back from the rank-up panel ----
  if (!PlayerData::rankedUp) co_yield host::WaitForSeconds(2.0f);
  Play(lc.blockerTween);
  Play(lc.winPanelTween);
  co_yield host::WaitForSeconds(0.25f);

  // ---- earnings ----
  for (int jobValueCountup = 0; jobValueCountup < outcome.pay;) {
    // Shows the counter before stepping it, so the loop ends without having shown the full pay;
    // the line after it writes that. With no pay the loop is skipped.
    SetText(lc.earningsText, Money::FormatC0(jobValueCountup));
    jobValueCountup += CountStep(outcome.pay, jobValueCountup);
    co_yield host::WaitForSeconds(kCountWait);
  }
  SetText(lc.earningsText, Money::FormatC0(outcome.pay));
  co_yield host::WaitForSeconds(0.25f);

  // ---- no-damage row ----
  if (!outcome.noDamageGoal) {
    // Goal missed: the mark keeps its sprite and is put at full scale without a tween.
    SetScaleOne(lc.damageBonusCheckmark);
  } else {
    BringInRow(lc.damageBonusAlphaTween, lc.damageBonusScaleTween);
    co_yield host::WaitForSeconds(0.2f);
    TickMark(lc.damageBonusCheckmark, lc.checkmarkSprite, lc.damageBonusCheckmarkTween,
             lc.damageBonusCheckmarkAlphaTween);
  }

  // ---- time bonus ----
  if (outcome.timeBonusEarned) {
    co_yield host::WaitForSeconds(0.25f);
    BringInRow(lc.timeBonusAlphaTween, lc.timeBonusScaleTween);
    co_yield host::WaitForSeconds(0.2f);
    TickMark(lc.timeBonusCheckmark, lc.checkmarkSprite, lc.timeBonusCheckmarkTween,
             lc.timeBonusCheckmarkAlphaTween);
    SetText(lc.timeBonusText, "+" + Money::FormatC0(outcome.timeBonus));
    // The bonus joins the balance here, well before the total is counted, so the count below
    // already includes it.
    lc.currentValue = SaturatingAdd(lc.currentValue, outcome.timeBonus);
  } else {
    SetScaleOne(lc.timeBonusCheckmark);
    SetText(lc.timeBonusText, "+$0");
  }
  co_yield host::WaitForSeconds(0.25f);

  // ---- closing picture ----
  Play(lc.goodJobImageTween);
  Play(lc.goodJobImageAlphaTween);
  co_yield host::WaitForSeconds(0.5f);

  // ---- damage; hits during the count still add to it ----
  for (int damageCountup = 0; damageCountup < lc.damageDone;) {
    SetText(lc.damageText, "-" + Money::FormatC0(damageCountup));
    // damageDone is read again on each pass, so a hit during the count moves the target and the
    // count runs on to the new figure.
    damageCountup += CountStep(lc.damageDone, damageCountup);
    co_yield host::WaitForSeconds(kCountWait);
  }
  SetText(lc.damageText, "-" + Money::FormatC0(lc.damageDone));
  // Built after the count so that damage entered in the ledger meanwhile is listed too.
  ShowLedger(lc);
  co_yield host::WaitForSeconds(0.25f);

  // ---- balance ----
  int totalCountup = 0;
  if (lc.currentValue >= 0) {
    // A balance of exactly zero counts as green and reads with a plus.
    if (lc.totalText) lc.totalText->color = kGreen;
    while (totalCountup < lc.currentValue) {
      SetText(lc.totalText, "+" + AbsC0(totalCountup));
      totalCountup += CountStep(lc.currentValue, totalCountup);
      co_yield host::WaitForSeconds(kCountWait);
    }
  } else {
    if (lc.totalText) lc.totalText->color = kRed;
    while (totalCountup > lc.currentValue) {
      SetText(lc.totalText, "-" + AbsC0(totalCountup));
      // CountStep returns a positive size, so a debt is counted by subtracting it. Towards -250
      // the counter goes -100, -200, then by tens to -240 and by ones to the end. The text puts
      // its own minus before the absolute value.
      totalCountup -= CountStep(lc.currentValue, totalCountup);
      co_yield host::WaitForSeconds(kCountWait);
    }
  }
  SetText(lc.totalText, (lc.currentValue >= 0 ? "+" : "-") + AbsC0(lc.currentValue));
  co_yield host::WaitForSeconds(0.25f);

  // Needs a balance above zero: breaking even leaves next disabled, just like a loss.
  if (lc.currentValue > 0 && lc.nextButton) lc.nextButton->interactable = true;
}

host::Routine ResultPanelPresenter::Lose(LevelController& lc, LevelOutcome outcome) {
  SetUpPanel(lc, outcome);
  // Takes the balance ready-made from the outcome instead of working it out from pay and damage as
  // Win does.
  lc.currentValue = outcome.balance;
  SetText(lc.wagesText, Money::FormatC(outcome.wage));
  SetText(lc.earningsText, "0");
  SetText(lc.damageText, Money::FormatC0(outcome.damage));
  ShowLedger(lc);
  if (lc.totalText) lc.totalText->color = kRed;
  SetText(lc.totalText, (outcome.balance == 0 ? "+" : "-") + AbsC0(outcome.balance));

  BlockThePlayScene(lc);
  // All figures are already in place during this wait, so the panel comes in complete.
  co_yield host::WaitForSeconds(1.5f);
  Play(lc.blockerTween);
  Play(lc.winPanelTween);
}
