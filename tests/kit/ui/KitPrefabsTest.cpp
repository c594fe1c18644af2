// The kit's templates as the menu includes them, driven through their components and real taps:
// every kit text comes from the game's translation table, the banner's localized and verbatim
// sub-texts and its hide timer, and the error panel's own button.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/localization/Language.h"
#include "kit/localization/TLXLocalizedText.h"
#include "kit/ui/ErrorPanel.h"
#include "kit/ui/LXBadgePopup.h"
#include "kit/ui/LXMessageBanner.h"
#include "kit/ui/LX_Darkener.h"
#include "kit/ui/LoadingPanel.h"
#include "kit/ui/LumbrixButton.h"
#include "kit/ui/LumbrixUIManager.h"
#include "kit/ui/OverlayFadeController.h"
#include "kit/ui/SimplePanel.h"
#include "tests/kit/ui/KitUiFixture.h"

namespace {

using Tavrel::Lumbrix::Language;
using Tavrel::Lumbrix::TLXLocalizedText;
using namespace Tavrel::Lumbrix::UI;

// Checks the assembled kit template as a whole: its references are filled, its parts start
// transparent, and its texts, timers and buttons behave once frames run. Tests fetch a component
// by object name, call it as the game would, advance time with Seconds and then compare labels,
// opacity or the result of a tap. Expected texts are looked up in the same table the labels use,
// so a changed translation does not break a test. The banner tests depend on exact frame counts
// and on the global time scale.
class KitPrefabsTest : public kituitest::KitUiTest {
 protected:
  // The time scale is static and one test sets it to 0; putting it back here works even when a
  // test stops early.
  ~KitPrefabsTest() override { host::Time::SetTimeScale(1.0f); }
  std::string Translation(const std::string& key, Language language) const {
    // The table maps a key to a list indexed by the language's numeric value. at() throws on an
    // unknown key, so a mistyped key fails the test rather than comparing empty texts.
    return Manager().localizedText.at(key).at(static_cast<std::size_t>(language));
  }
};

TEST_F(KitPrefabsTest, EveryKitPartIsWiredAndStartsHiddenAndUntouchable) {
  // Without the canvas there is nothing to search, so the test stops here.
  ASSERT_NE(canvas, nullptr);
  EXPECT_NE(Find("LumbrixUI")->GetComponent<LumbrixUIManager>(), nullptr);

  auto& banner = Get<LXMessageBanner>("LXMessageBanner");
  EXPECT_TRUE(banner.thisPanel && banner.mainTextLabel && banner.subTextLabel && banner.main && banner.sub);
  auto& popup = Get<LXBadgePopup>("LXBadgePopup");
  EXPECT_TRUE(popup.popupPanel && popup.badgeImage && popup.badgeTitleLabel && popup.badgeDescLabel);
  EXPECT_EQ(popup.badgeImage->sprite.picture->path, "Sprites/Badges/Placeholder");
  auto& loading = Get<LoadingPanel>("LoadingPanel");
  EXPECT_TRUE(loading.showTween && loading.canvasGroup);
  auto& error = Get<ErrorPanel>("ErrorPanel");
  EXPECT_TRUE(error.showTween && error.canvasGroup && error.errorLabel);
  auto& overlay = Get<OverlayFadeController>("OverlayFade");
  EXPECT_TRUE(overlay.fadeTween && overlay.canvasGroup && overlay.darkImage);
  EXPECT_TRUE(Get<LX_Darkener>("Darkener").tween);
  auto& button = Get<LumbrixButton>("LumbrixButton");
  EXPECT_TRUE(button._button && button._buttonImage && button._initialsText && button._initialsTween);
  // The pop-up object also carries a SimplePanel, and it is that panel's tween which fades it.
  EXPECT_TRUE(Get<SimplePanel>("LXBadgePopup").showTween);

  // A second of frames gives any tween that wrongly plays by itself time to show up in the
  // opacity.
  Seconds(1.0f);
  for (const char* hidden : {"LXMessageBanner", "LoadingPanel", "ErrorPanel", "OverlayFade", "LXBadgePopup",
                             "LumbrixButton"}) {
    SCOPED_TRACE(hidden);
    EXPECT_FLOAT_EQ(Get<host::CanvasGroup>(hidden).alpha, 0.0f);
  }
  for (const char* control : {"ContinueButton", "OKButton", "LumbrixButton"}) {
    SCOPED_TRACE(control);
    EXPECT_FALSE(Click(control)) << "a hidden kit part takes no tap";
  }
}

TEST_F(KitPrefabsTest, EveryKitTextIsInTheTranslationTableInBothLanguages) {
  for (Language language : {Language::ENGLISH, Language::SPANISH}) {
    SCOPED_TRACE(static_cast<int>(language));
    Manager().SetGameLanguage(language);
    // Counted anew per language, so the loop cannot pass by finding no label to check.
    int localized = 0;
    for (TLXLocalizedText* label : canvas->GetComponentsInChildren<TLXLocalizedText>(true)) {
      // A suppressed label shows text given as it is, so its key says nothing about what is on
      // screen.
      if (label->suppress) continue;
      ++localized;
      // An assertion, because Translation() below would throw on a missing key.
      ASSERT_TRUE(Manager().localizedText.count(label->key)) << label->gameObject().name << ": " << label->key;
      EXPECT_EQ(label->gameObject().GetComponent<host::Text>()->text, Translation(label->key, language))
          << label->gameObject().name;
    }
    EXPECT_GT(localized, 0);
  }
  Manager().SetGameLanguage(Language::SPANISH);
  EXPECT_EQ(LabelText("ContinueButton", "Label"), Translation("Continue", Language::SPANISH));
}

// ---- the banner ----------------------------------------------------------------------------------

TEST_F(KitPrefabsTest, ABannerSubTextGivenAsTextStaysAsGivenThroughALanguageChange) {
  auto& banner = Get<LXMessageBanner>("LXMessageBanner");
  // The arguments are the main text's key, the sub-text, whether to hide by timer, and whether the
  // sub-text is a key too.
  banner.ShowMessage("Offline", "Code 7: the server is busy", false, false);
  EXPECT_TRUE(banner.thisPanel->showing);
  EXPECT_EQ(LabelText("LXMessageBanner", "MainText"), Translation("Offline", Language::ENGLISH));
  EXPECT_EQ(LabelText("LXMessageBanner", "SubText"), "Code 7: the server is busy");

  // No new message is shown in between: the main label has to follow the language by itself while
  // the sub-text stays put.
  Manager().SetGameLanguage(Language::SPANISH);
  EXPECT_EQ(LabelText("LXMessageBanner", "MainText"), Translation("Offline", Language::SPANISH));
  EXPECT_EQ(LabelText("LXMessageBanner", "SubText"), "Code 7: the server is busy");

  // A key for the sub-text lifts the suppression: it follows the language from then on.
  banner.ShowMessage("ProgressSaved", "PleaseWait", false, true);
  EXPECT_EQ(LabelText("LXMessageBanner", "SubText"), Translation("PleaseWait", Language::SPANISH));
  Manager().SetGameLanguage(Language::ENGLISH);
  EXPECT_EQ(LabelText("LXMessageBanner", "MainText"), Translation("ProgressSaved", Language::ENGLISH));
  EXPECT_EQ(LabelText("LXMessageBanner", "SubText"), Translation("PleaseWait", Language::ENGLISH));
}

TEST_F(KitPrefabsTest, AnAutoHiddenBannerGoesAfterItsShowTimeOfGameTime) {
  auto& banner = Get<LXMessageBanner>("LXMessageBanner");
  ASSERT_FLOAT_EQ(banner.showTime, 3.0f);
  banner.ShowMessage("Online", "", true, false);
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(Get<host::CanvasGroup>("LXMessageBanner").alpha, 1.0f);
  // Brings the total to 47 frames, 2.9375 s, the last frame before the 3 s run out.
  Seconds(1.9375f);
  EXPECT_TRUE(banner.thisPanel->showing);
  // Two more frames make 3.0625 s. Stepping over the 3 s mark by one frame keeps the check
  // independent of whether the timer fires on or just after it.
  Seconds(0.125f);
  EXPECT_FALSE(banner.thisPanel->showing);
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(Get<host::CanvasGroup>("LXMessageBanner").alpha, 0.0f);

  // Paused: no game time passes, so the banner stays; it fades in all the same (real time).
  host::Time::SetTimeScale(0.0f);
  banner.ShowMessage("Online", "", true, false);
  // Over three times the show time, yet none of it counts for the timer at scale 0.
  Seconds(10.0f);
  EXPECT_TRUE(banner.thisPanel->showing);
  EXPECT_FLOAT_EQ(Get<host::CanvasGroup>("LXMessageBanner").alpha, 1.0f);
  host::Time::SetTimeScale(1.0f);
  // The full 3 s plus one frame are still due, since the pause used up none of them.
  Seconds(3.0625f);
  EXPECT_FALSE(banner.thisPanel->showing);
}

TEST_F(KitPrefabsTest, AnEarlierHideTimerHidesANewerMessage) {
  auto& banner = Get<LXMessageBanner>("LXMessageBanner");
  banner.ShowMessage("Offline", "", true, false);
  Seconds(2.0f);
  banner.ShowMessage("Online", "", true, false);
  // At 3.0625 s the first message's timer has fired, although the second message has been up for
  // little more than one second.
  Seconds(1.0625f);
  EXPECT_FALSE(banner.thisPanel->showing) << "the first timer ran out";
  EXPECT_EQ(LabelText("LXMessageBanner", "MainText"), Translation("Online", Language::ENGLISH));
  // Asks for no timer of its own, so a later hide can only come from a timer already running.
  banner.ShowMessage("Online", "", false, false);
  // The second timer started at 2 s and ends at 5 s; this step reaches 5.0625 s.
  Seconds(2.0f);
  EXPECT_FALSE(banner.thisPanel->showing) << "the second timer hides the message shown after it";
}

// ---- the overlays ----------------------------------------------------------------------------------

TEST_F(KitPrefabsTest, TheErrorPanelsOwnButtonHidesItAndTheLoadingPanelTakesTapsWhileUp) {
  auto& error = Get<ErrorPanel>("ErrorPanel");
  error.Show("The badge service did not answer");
  EXPECT_EQ(error.errorLabel->text, "The badge service did not answer");
  EXPECT_EQ(error.errorLabel->gameObject().name, "Message");
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Get<host::CanvasGroup>("ErrorPanel").alpha, 1.0f);
  EXPECT_TRUE(Click("OKButton"));
  // Touches are released within the tap itself, before the fade-out has run a single frame.
  EXPECT_FALSE(Get<host::CanvasGroup>("ErrorPanel").blocksRaycasts);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Get<host::CanvasGroup>("ErrorPanel").alpha, 0.0f);
  EXPECT_FALSE(Click("OKButton"));

  auto& button = Get<LumbrixButton>("LumbrixButton");
  // The sign-in button starts untouchable; it is made tappable here to serve as a target beneath
  // the loading panel.
  button.PlayAppearAnimation();
  Seconds(0.5f);
  EXPECT_TRUE(Click("LumbrixButton"));
  auto& loading = Get<LoadingPanel>("LoadingPanel");
  loading.Show();
  // No frame runs between Show() and this tap, so the panel has to block from the call on, not
  // from the end of its fade.
  EXPECT_FALSE(Click("LumbrixButton")) << "the loading panel lies over the sign-in button";
  loading.Hide();
  // The reverse holds too: taps get through right after Hide(), while the panel has yet to fade.
  EXPECT_TRUE(Click("LumbrixButton"));
}

}  // namespace
