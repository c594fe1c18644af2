// The badge pop-up of the kit's template over the real badge queue: texts in the shown language,
// the picture cut to the placeholder's rectangle or the placeholder itself, and the continue tap
// online and offline.
#include "kit/ui/LXBadgePopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "kit/EventManagerBase.h"
#include "kit/badges/BadgeController.h"
#include "kit/localization/Language.h"
#include "tests/kit/ui/KitUiFixture.h"

namespace {

using host::LogCapture;
using host::LogLevel;
using Tavrel::Lumbrix::Badge;
using Tavrel::Lumbrix::BadgeController;
using Tavrel::Lumbrix::EventManagerBase;
using Tavrel::Lumbrix::Language;
using Tavrel::Lumbrix::UI::LXBadgePopup;

// Shows badges in the kit's real pop-up and reads back what reached its labels, its image, its
// panel and the badge queue. Badges are either built by hand with plain-coloured pictures or
// pushed through BadgeController, so the same pop-up is checked with and without a queue behind
// it. A test calls ShowBadge first, lets frames pass where a fade must finish, and then taps
// ContinueButton or reads the state. The placeholder sprite is saved before the first badge
// replaces it, and later comparisons rest on that copy.
std::shared_ptr<const host::Picture> SolidPicture(int width, int height) {
  auto picture = std::make_shared<host::Picture>();
  picture->width = width;
  picture->height = height;
  // Four bytes a pixel, so 256 by 256 gives 262144 bytes; the content is uniform because the tests
  // compare size and identity, not colours.
  picture->rgba.assign(static_cast<std::size_t>(width * height * 4), 200);
  return picture;
}

class BadgePopupTest : public kituitest::KitUiTest {
 protected:
  // The base constructor has already built the canvas and run one frame, so the template can be
  // searched here. The placeholder is read through popup, which therefore has to stay declared
  // before it.
  BadgePopupTest() : popup(Get<LXBadgePopup>("LXBadgePopup")), placeholder(popup.badgeImage->sprite) {}

  std::size_t Queued() const {
    // A missing controller counts as an empty queue, so 0 does not tell the two apart.
    return BadgeController::instance ? BadgeController::instance->currentBadgesQueue.size() : 0;
  }

  LXBadgePopup& popup;
  host::Sprite placeholder;  // what the template's image holds
};

TEST_F(BadgePopupTest, TheBadgeIsShownInTheLanguageTheKitShows) {
  struct Case {
    bool manager;
    Language language;
    const char* title;
    const char* desc;
  };
  const Case cases[] = {
      // manager  shown language      title         description
      {true, Language::ENGLISH, "Master", "Every master level beaten"},
      {true, Language::SPANISH, "Maestro", "Todos los niveles de maestro"},
      {false, Language::SPANISH, "Master", "Every master level beaten"},  // no manager: English
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The row without a manager has to stay last: Manager() dereferences the instance that is
    // cleared here, so a later row with a manager would have nothing to use.
    if (c.manager) Manager().GameLanguage(c.language);
    else Tavrel::Lumbrix::TLXLocalizationManager::instance.reset();
    // English title and description come first, then the Spanish pair, then the picture.
    auto badge = std::make_shared<Badge>("Master", "Every master level beaten", "Maestro",
                                         "Todos los niveles de maestro", SolidPicture(256, 256));
    popup.ShowBadge(badge, false);
    EXPECT_EQ(popup.currentBadge, badge);
    EXPECT_EQ(popup.badgeTitleLabel->text, c.title);
    EXPECT_EQ(popup.badgeDescLabel->text, c.desc);
  }
}

TEST_F(BadgePopupTest, ShowingABadgeFadesThePopupInAndItsContinueButtonTakesTaps) {
  EXPECT_FALSE(Click("ContinueButton"));
  popup.ShowBadge(std::make_shared<Badge>("Gold", "d", "Oro", "d_sp", SolidPicture(256, 256)), false);
  EXPECT_TRUE(popup.popupPanel->showing);
  // Half a second is eight frames of 1/16 s, enough for the fade to reach full opacity.
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Get<host::CanvasGroup>("LXBadgePopup").alpha, 1.0f);
  EXPECT_TRUE(Click("ContinueButton"));
  popup.Hide();
  // The panel's state flips inside Hide(), while the opacity still needs the frames that follow.
  EXPECT_FALSE(popup.popupPanel->showing);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Get<host::CanvasGroup>("LXBadgePopup").alpha, 0.0f);
  EXPECT_FALSE(Click("ContinueButton"));
}

TEST_F(BadgePopupTest, ThePictureIsCutToThePlaceholdersRectangleOrShownWholeWhenItIsSmaller) {
  ASSERT_TRUE(placeholder);
  // The table below is written for this size; with another placeholder its "larger" and "smaller"
  // rows would mean something else.
  ASSERT_EQ(placeholder.rect(), host::Rect(0, 0, 256, 256));
  struct Case {
    const char* name;
    int width, height;  // 0: no picture
    bool whole;         // shown whole rather than cut
  };
  // The order matters: a small picture and a missing one come before the last row, so a cut size
  // wrongly taken from the sprite on show would be noticed there. A 512 by 384 picture is shown as
  // 0, 0, 256, 256, a 64 by 64 one as 0, 0, 64, 64.
  const Case cases[] = {
      // badge          picture size   whole
      {"same size", 256, 256, false},
      {"larger", 512, 384, false},
      {"smaller", 64, 64, true},
      {"no picture", 0, 0, false},
      {"larger again", 300, 300, false},  // the small one before does not shrink the cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = c.width > 0 ? SolidPicture(c.width, c.height) : nullptr;
    popup.ShowBadge(std::make_shared<Badge>(c.name, "d", "t", "d", picture), false);
    const host::Sprite& shown = popup.badgeImage->sprite;
    if (!picture) {
      EXPECT_EQ(shown, placeholder) << "a badge without picture shows the placeholder";
    } else if (c.whole) {
      EXPECT_EQ(shown.picture, picture);
      EXPECT_EQ(shown.rect(), host::Rect(0, 0, static_cast<float>(c.width), static_cast<float>(c.height)));
    } else {
      EXPECT_EQ(shown.picture, picture);
      EXPECT_EQ(shown.rect(), placeholder.rect());
    }
  }
}

TEST_F(BadgePopupTest, ABadgeWithoutPictureFromTheReplyIsShownWithThePlaceholder) {
  LogCapture log;
  EventManagerBase::ParseEventReturnData(
      R"({"data": {"gameMasteredChange": {"badge": {"title": "Gold", "description": "All mastered",
          "title_sp": "Oro", "description_sp": "Todo dominado", "image": "Sprites/Badges/Lost"}}}})");
  // The missing resource costs a warning, not the badge, which is still queued below.
  EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "no picture resource \"Sprites/Badges/Lost\""));
  ASSERT_TRUE(BadgeController::CheckForQueuedBadges());
  const std::shared_ptr<Badge> badge = BadgeController::GetLatestBadge();
  ASSERT_TRUE(badge);
  EXPECT_FALSE(badge->image);
  // A badge with a picture first, so the placeholder has to come back.
  popup.ShowBadge(std::make_shared<Badge>("Other", "d", "t", "d", SolidPicture(256, 256)), true);
  popup.ShowBadge(badge, false);
  EXPECT_EQ(popup.badgeImage->sprite, placeholder);
  EXPECT_EQ(popup.badgeTitleLabel->text, "Gold");
}

TEST_F(BadgePopupTest, TheContinueTapConfirmsOnlyABadgeShownOnlineAndNeverHidesThePopup) {
  BadgeController::AddNewBadge("First", "d", "Primera", "d", "Sprites/Badges/apprenticeLevelsCompleted");
  BadgeController::AddNewBadge("Second", "d", "Segunda", "d", "Sprites/Badges/masterLevelsCompleted");
  // Despite its name this returns the badge added first, the one at the front of the queue.
  const std::shared_ptr<Badge> first = BadgeController::GetLatestBadge();
  ASSERT_TRUE(first);

  popup.ShowBadge(first, true);
  EXPECT_TRUE(popup.lastBadgeWasOfflineMode);
  // The pop-up has to be faded in before a real tap; the second tap further down needs no wait
  // because the pop-up is still up.
  Seconds(0.5f);
  ASSERT_TRUE(Click("ContinueButton"));
  EXPECT_EQ(Queued(), 2u) << "offline: the badge stays queued, to be shown again";
  EXPECT_EQ(popup.currentBadge, first);
  EXPECT_EQ(BadgeController::GetLatestBadge(), first);

  LogCapture log;
  // The same badge is shown again with the offline flag off, so the flag alone explains the
  // different outcome of the tap.
  popup.ShowBadge(first, false);
  EXPECT_FALSE(popup.lastBadgeWasOfflineMode);
  ASSERT_TRUE(Click("ContinueButton"));
  EXPECT_TRUE(log.HasFragment(LogLevel::Info, "Confirmed: Badge \"First\""));
  EXPECT_EQ(Queued(), 1u);
  EXPECT_EQ(popup.currentBadge, nullptr);
  // Confirming took the front badge out, 2 down to 1, and the next one moved up.
  EXPECT_EQ(BadgeController::GetLatestBadge()->title, "Second");
  EXPECT_TRUE(popup.popupPanel->showing) << "hiding is the presentation loop's call";

  // Called directly rather than tapped; with no current badge it must not take "Second" off the
  // queue.
  popup.ContinueButton_OnTap();  // nothing on show any more: nothing changes
  EXPECT_EQ(Queued(), 1u);
}

TEST_F(BadgePopupTest, ShowingNoBadgeIsRefused) {
  LogCapture log;
  popup.ShowBadge(nullptr, false);
  // The refusal comes before the panel is touched, so an empty pop-up does not appear.
  EXPECT_FALSE(popup.popupPanel->showing);
  EXPECT_TRUE(log.HasFragment(LogLevel::Error, "no badge given"));
}

}  // namespace
