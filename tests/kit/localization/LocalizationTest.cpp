// The kit's two-language texts on a real runtime: the manager's wake-up and start, language
// switches, the e-mail address texts, and labels refreshed by key.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "kit/CurrentLudrin.h"
#include "tests/kit/localization/LocalizationFixture.h"

namespace {

using host::LogLevel;
using host::Vec3;
using loctest::LocalizationTest;
using Tavrel::Lumbrix::CurrentLudrin;
using Tavrel::Lumbrix::Language;
using Tavrel::Lumbrix::TLXLocalizationManager;
using Tavrel::Lumbrix::TLXLocalizedText;

TEST_F(LocalizationTest, OnASpanishDeviceTheLanguageIsRecordedButEnglishIsShownUntilSwitched) {
  language_.Set("es_ES.UTF-8");
  WriteTable(loctest::kTable);
  // The capture has to exist before BuildCanvas, which is when the table is read and the line is
  // logged.
  host::LogCapture log;
  BuildCanvas();

  EXPECT_TRUE(log.Has(LogLevel::Info, "Data loaded, dictionary contains: 6 entries"));
  // The stored number follows the device (1 for Spanish), while the manager's own language still
  // starts as English.
  EXPECT_EQ(host::Prefs().GetInt("Language", -1), 1);
  EXPECT_EQ(Manager().GameLanguage(), Language::ENGLISH);
  EXPECT_TRUE(Manager().GetIsReady());
  EXPECT_EQ(Label("ContinueLabel").text, "Continue");
  // The label is authored with size 30. With isSized set, the size of the shown language replaces
  // it: 20 in English, 16 in Spanish.
  EXPECT_EQ(Label("ContinueLabel").fontSize, 20);
  EXPECT_EQ(Find("ContinueLabel")->transform().localPosition(), Vec3(10.0f, 20.0f, 0.0f));

  Manager().SetGameLanguage(Language::SPANISH);
  // The value was already 1 from the wake-up, so it is the later switch to English, which stores
  // 0, that shows the switch writing it.
  EXPECT_EQ(host::Prefs().GetInt("Language", -1), 1);
  EXPECT_EQ(Label("ContinueLabel").text, "Continuar");
  EXPECT_EQ(Label("ContinueLabel").fontSize, 16);
  EXPECT_EQ(Find("ContinueLabel")->transform().localPosition(), Vec3(-5.0f, 7.0f, 0.0f));

  Manager().SetGameLanguage(Language::ENGLISH);
  EXPECT_EQ(host::Prefs().GetInt("Language", -1), 0);
  EXPECT_EQ(Label("ContinueLabel").text, "Continue");
  EXPECT_EQ(Label("ContinueLabel").fontSize, 20);
}

TEST_F(LocalizationTest, TheDevicesLanguageIsReadFromTheLocaleVariablesInPosixOrder) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int stored;  // under "Language"
  };
  // The first variable that is set and not empty decides alone. With LC_ALL "en_GB.UTF-8" and LANG
  // "es_ES.UTF-8" the result is 0, and "C" also counts as set, so it hides a Spanish LANG.
  const Case cases[] = {
      // LC_ALL        LC_MESSAGES     LANG            stored
      {"es_MX.UTF-8", nullptr, nullptr, 1},
      {"es", nullptr, nullptr, 1},
      {nullptr, nullptr, "es_AR", 1},
      {"", "es_ES@euro", "en_US", 1},  // an empty variable counts as unset
      {"en_GB.UTF-8", nullptr, "es_ES.UTF-8", 0},
      {nullptr, "en_US", "es_ES", 0},
      {"C", nullptr, "es_ES", 0},
      {nullptr, nullptr, nullptr, 0},
      {"est_EE", nullptr, nullptr, 0},  // Estonian, not Spanish
  };
  WriteTable(loctest::kTable);
  for (const Case& c : cases) {
    language_.Set(c.lcAll, c.lcMessages, c.lang);
    // Neither expected value is -1, so a manager that stored nothing would fail the check instead
    // of passing on the previous case's number.
    host::Prefs().SetInt("Language", -1);
    host::Object* manager = Make("Localization");
    // The manager wakes inside AddComponent, so the language is stored without running a frame.
    manager->AddComponent<TLXLocalizationManager>();
    EXPECT_EQ(host::Prefs().GetInt("Language"), c.stored)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    // Removed at once, because a manager that wakes while another is the instance gives way and
    // destroys its own object.
    rt().DestroyImmediate(manager);
  }
}

TEST_F(LocalizationTest, EveryCollectedLabelIsFilledByKeyWhenTheManagerStarts) {
  WriteTable(loctest::kTable);
  BuildCanvas();

  EXPECT_EQ(Label("MissingLabel").text, "Localized text not found") << "keys are case-sensitive";
  EXPECT_EQ(Label("SuppressedLabel").text, "as authored");
  EXPECT_EQ(Label("HiddenLabel").text, "placeholder") << "inactive at wake-up, so never collected";
  // Continue, Email, Plain, Missing, NoSpanish and Suppressed make six. The suppressed label is
  // collected too, and the one under the inactive tray is not.
  ASSERT_EQ(Manager().allTextObjects.size(), 6u);
  EXPECT_EQ(Manager().allTextObjects.front().get(), &Localized("ContinueLabel")) << "collection is in tree order";

  // A label that was not collected is refreshed only through its own key.
  Find("Tray")->SetActive(true);
  // Activating the tray does not add its label to the collected list, so the switch passes it by.
  Manager().SetGameLanguage(Language::SPANISH);
  EXPECT_EQ(Label("HiddenLabel").text, "placeholder");
  Localized("HiddenLabel").SetKey("Continue");
  EXPECT_EQ(Label("HiddenLabel").text, "Continuar");
}

TEST_F(LocalizationTest, AnEmptyTranslationKeepsTheTextButStillSetsSizeAndPosition) {
  WriteTable(loctest::kTable);
  BuildCanvas();
  EXPECT_EQ(Label("NoSpanishLabel").text, "Loading...");

  Manager().SetGameLanguage(Language::SPANISH);
  // This is the English text from the start, not the authored "placeholder": the empty Spanish
  // entry leaves whatever the label showed last.
  EXPECT_EQ(Label("NoSpanishLabel").text, "Loading...");
  EXPECT_EQ(Label("NoSpanishLabel").fontSize, 16);
  EXPECT_EQ(Find("NoSpanishLabel")->transform().localPosition(), Vec3(3.0f, 4.0f, 0.0f));
}

TEST_F(LocalizationTest, ASuppressedLabelKeepsItsTextSizeAndPlaceInEveryLanguage) {
  WriteTable(loctest::kTable);
  BuildCanvas();
  host::Object* label = Find("SuppressedLabel");
  // A place that is neither the English (10, 20) nor the Spanish (-5, 7), so a move in either
  // language would show.
  label->transform().SetLocalPosition(Vec3(1.0f, 1.0f, 0.0f));
  for (Language language : {Language::SPANISH, Language::ENGLISH}) {
    Manager().SetGameLanguage(language);
    // Covers the second way to refresh a label, with a key whose text differs from the authored
    // one.
    Localized("SuppressedLabel").SetKey("SignOut");
    EXPECT_EQ(Label("SuppressedLabel").text, "as authored");
    EXPECT_EQ(Label("SuppressedLabel").fontSize, 30);
    EXPECT_EQ(label->transform().localPosition(), Vec3(1.0f, 1.0f, 0.0f));
  }
}

TEST_F(LocalizationTest, OnlyTheEmailKeysTakeThePlayersAddress) {
  WriteTable(loctest::kTable);
  // The address has to be known before the canvas is built, since the labels are filled during its
  // first frame.
  ASSERT_TRUE(CurrentLudrin::ParseUserData(R"({"data": {"email": "ana@example.com", "luid": ""}})"));
  BuildCanvas();
  EXPECT_EQ(Label("EmailLabel").text, "Signed in as ana@example.com (ana@example.com)") << "every marker is replaced";
  EXPECT_EQ(Label("PlainLabel").text, "Write to {address}");

  Manager().SetGameLanguage(Language::SPANISH);
  EXPECT_EQ(Label("EmailLabel").text, "Sesión iniciada como ana@example.com");
  // The same label that kept its marker under "Plain" now gets the address, so the key decides and
  // not the label.
  Localized("PlainLabel").SetKey("Email2");
  EXPECT_EQ(Label("PlainLabel").text, "¿No eres ana@example.com?");

  // The address as it is at each refresh: after sign-out, empty.
  CurrentLudrin::ClearLudrin();
  // The key is unchanged. The call serves to refresh the label, because clearing the player does
  // not do so by itself.
  Localized("EmailLabel").SetKey("Email1");
  EXPECT_EQ(Label("EmailLabel").text, "Sesión iniciada como ");

  // An address that holds the marker itself is put in once, not expanded again.
  CurrentLudrin::emailAddr = "{address}@example.com";
  // The one marker in the Spanish text becomes "{address}@example.com". Replacement must go on
  // after the inserted text, or it would find the marker again and again.
  Localized("EmailLabel").SetText();
  EXPECT_EQ(Label("EmailLabel").text, "Sesión iniciada como {address}@example.com");
}

TEST_F(LocalizationTest, TheAddressIsPutInAlsoWhenTheTableLeavesTheTextAsItIs) {
  // Both texts are empty, so the authored "Hi {address}" stays, and the address is then put into
  // that.
  WriteTable(R"({"items": [{"Key": "Email1", "English": "", "Spanish": ""}]})");
  CurrentLudrin::emailAddr = "bo@example.com";
  BuildCanvas(R"({"name": "KitCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [
      {"name": "EmailLabel", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "Hi {address}"}},
        {"type": "TLXLocalizedText", "fields": {"key": "Email1"}}]},
      {"name": "Localization", "components": [{"type": "TLXLocalizationManager", "fields": {"canvas": {"ref": "KitCanvas"}}}]}]})");
  EXPECT_EQ(Label("EmailLabel").text, "Hi bo@example.com");
}

TEST_F(LocalizationTest, TheLanguagePropertyAloneRefreshesNothingAndSetKeyAlwaysRefreshes) {
  WriteTable(loctest::kTable);
  BuildCanvas();
  // This overload only changes the language used for lookups. Labels and the stored number stay as
  // they were until something refreshes or switches.
  Manager().GameLanguage(Language::SPANISH);
  EXPECT_EQ(Label("ContinueLabel").text, "Continue");
  // The 0 was stored at wake-up from the fixture's en_US device language.
  EXPECT_EQ(host::Prefs().GetInt("Language", -1), 0) << "the property stores nothing";
  EXPECT_EQ(Manager().GetLocalizedValue("Continue"), "Continuar");

  Label("ContinueLabel").text = "scribbled over";
  Localized("ContinueLabel").SetKey("Continue");
  EXPECT_EQ(Label("ContinueLabel").text, "Continuar") << "the same key refreshes too";
  Localized("ContinueLabel").SetKey("SignOut");
  EXPECT_EQ(Localized("ContinueLabel").key, "SignOut");
  EXPECT_EQ(Label("ContinueLabel").text, "Cerrar sesión");

  // Refreshes every collected label in the current language, including PlainLabel, which had not
  // been touched since the property changed. Its marker stays because "Plain" is not an e-mail
  // key.
  Manager().SetAllTextObjects();
  EXPECT_EQ(Label("PlainLabel").text, "Escribe a {address}");
}

TEST_F(LocalizationTest, WithoutTheTableEveryLabelSaysItsTextIsMissing) {
  // The first pass has no file and the second an empty one, and both must count as missing. The
  // cast gives the two list elements the same type, which the loop needs to deduce one.
  for (const char* content : {static_cast<const char*>(nullptr), ""}) {
    if (content) WriteTable(content);
    host::LogCapture log;
    BuildCanvas();
    EXPECT_TRUE(log.Has(LogLevel::Error, "Cannot find file!"));
    EXPECT_FALSE(log.HasFragment(LogLevel::Info, "Data loaded"));
    // The manager reports ready even without a table, so code that waits for it is not held up.
    EXPECT_TRUE(Manager().GetIsReady());
    EXPECT_TRUE(Manager().localizedText.empty());
    EXPECT_EQ(Label("ContinueLabel").text, "Localized text not found");
    EXPECT_EQ(Label("EmailLabel").text, "Localized text not found");
    // The canvas carries the manager, so it must be gone at once for the next pass's manager to
    // become the instance.
    rt().DestroyImmediate(Find("KitCanvas"));
  }
}

TEST_F(LocalizationTest, AFileWithAKeyTwiceKeepsTheFirstRowAndLogsTwoErrors) {
  WriteTable(R"({"items": [
    {"Key": "Continue", "English": "Continue", "Spanish": "Continuar"},
    {"Key": "SignOut", "English": "Sign Out", "Spanish": "Cerrar sesión"},
    {"Key": "Continue", "English": "Go on", "Spanish": "Sigue"}]})");
  host::LogCapture log;
  BuildCanvas();
  // One repeated row logs two errors, the key by itself and then the reason, while the three rows
  // still give two entries.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Continue"));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Data loaded, dictionary contains: 2 entries"));
  EXPECT_EQ(Label("ContinueLabel").text, "Continue");
  Manager().SetGameLanguage(Language::SPANISH);
  EXPECT_EQ(Label("ContinueLabel").text, "Continuar");
}

TEST_F(LocalizationTest, TheFirstManagerStaysTheInstanceUntilItIsGone) {
  WriteTable(loctest::kTable);
  BuildCanvas();
  TLXLocalizationManager* first = TLXLocalizationManager::instance.get();
  ASSERT_NE(first, nullptr);

  host::Object* second = Make("SecondLocalization");
  // A Ref is kept instead of a raw pointer because the component is destroyed during the next
  // frame, and the Ref then tests false.
  host::Ref<TLXLocalizationManager> other = second->AddComponent<TLXLocalizationManager>();
  Tick();
  EXPECT_FALSE(other) << "a later manager destroys its own object";
  EXPECT_EQ(TLXLocalizationManager::instance.get(), first);

  // Destroy takes effect in the following frame, so the instance is checked only after the tick.
  rt().Destroy(&first->gameObject());
  Tick();
  EXPECT_FALSE(TLXLocalizationManager::instance);
  host::Object* third = Make("ThirdLocalization");
  auto* next = third->AddComponent<TLXLocalizationManager>();
  // No frame is run here: the new manager becomes the instance as soon as it is added.
  EXPECT_EQ(TLXLocalizationManager::instance.get(), next) << "the next manager to wake takes over";
}

TEST_F(LocalizationTest, ALabelWithoutAManagerIsLeftAsItIs) {
  host::Object* o = Make("Orphan");
  host::RectTransform::Ensure(*o);
  auto* text = o->AddComponent<host::Text>();
  text->text = "as authored";
  host::LogCapture log;
  // No canvas was built, so there is no manager to ask. SetKey must then warn and leave the text
  // alone.
  o->AddComponent<TLXLocalizedText>()->SetKey("Continue");
  EXPECT_EQ(text->text, "as authored");
  EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "no localization manager"));
}

}  // namespace
