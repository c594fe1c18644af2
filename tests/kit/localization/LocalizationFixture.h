/*
 * Isolates the process-wide state that the localization tests change: the locale variables, the
 * resource root and the installed preferences. The LocalizationTest constructor sets these up and
 * its destructor undoes them. A test body first picks a device language if it needs one, writes
 * its table into the temporary root, and then calls BuildCanvas, since the manager reads the
 * language and the table as it comes up. After that the test looks at labels through the
 * accessors, which find objects by the names used in the canvas text.
 */
#pragma once
// A content folder of its own for each localization test, the device's language set through the
// locale variables, and a kit canvas of localized labels built from a template as a scene holds it.

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Text.h"
#include "kit/localization/TLXLocalizationManager.h"
#include "kit/localization/TLXLocalizedText.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameFixture.h"

namespace loctest {

namespace fs = std::filesystem;

// Sets the locale variables for the test's lifetime and puts the old values back.
class DeviceLanguage {
 public:
  // The index order is shared with saved_ and with the values array in Set, so a change here has
  // to be made in both.
  static constexpr std::array<const char*, 3> kVariables = {"LC_ALL", "LC_MESSAGES", "LANG"};

  DeviceLanguage() {
    // The value is copied into a string because a later setenv may invalidate the pointer from
    // getenv. A variable that is unset leaves its slot without a value, which is not the same as
    // an empty string.
    for (std::size_t i = 0; i < kVariables.size(); ++i)
      if (const char* v = getenv(kVariables[i])) saved_[i] = v;
  }
  ~DeviceLanguage() {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      // A variable that did not exist before is removed again rather than set to empty.
      if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
      else unsetenv(kVariables[i]);
    }
  }
  // A copy would restore the variables a second time, at the end of its own life.
  DeviceLanguage(const DeviceLanguage&) = delete;
  DeviceLanguage& operator=(const DeviceLanguage&) = delete;

  // Every variable unset but the ones given (nullptr leaves one unset).
  void Set(const char* lcAll, const char* lcMessages = nullptr, const char* lang = nullptr) {
    const std::array<const char*, 3> values = {lcAll, lcMessages, lang};
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      // An empty string is really set here, and only nullptr unsets. The locale order test needs
      // both states.
      if (values[i]) setenv(kVariables[i], values[i], 1);
      else unsetenv(kVariables[i]);
    }
  }

 private:
  std::array<std::optional<std::string>, 3> saved_;
};

// The table every test starts from, unless it writes its own.
inline const char* kTable = R"json({"items": [
  {"Key": "Continue", "English": "Continue", "Spanish": "Continuar"},
  {"Key": "Email1", "English": "Signed in as {address} ({address})", "Spanish": "Sesión iniciada como {address}"},
  {"Key": "Email2", "English": "Not {address}?", "Spanish": "¿No eres {address}?"},
  {"Key": "Plain", "English": "Write to {address}", "Spanish": "Escribe a {address}"},
  {"Key": "NoSpanish", "English": "Loading...", "Spanish": ""},
  {"Key": "SignOut", "English": "Sign Out", "Spanish": "Cerrar sesión"}
]})json";

// The kit canvas: one label per case, a label that is inactive when the manager wakes, and the
// manager whose canvas is the root.
inline const char* kCanvas = R"({
  "name": "KitCanvas",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
  "children": [
    {"name": "ContinueLabel", "components": [
      {"type": "RectTransform"},
      {"type": "Text", "fields": {"text": "placeholder", "fontSize": 30}},
      {"type": "TLXLocalizedText", "fields": {"key": "Continue", "isSized": true, "englishSize": 20, "spanishSize": 16,
        "isChangedPosition": true, "englishPosition": [10, 20], "spanishPosition": [-5, 7]}}]},
    {"name": "EmailLabel", "components": [
      {"type": "RectTransform"}, {"type": "Text"}, {"type": "TLXLocalizedText", "fields": {"key": "Email1"}}]},
    {"name": "PlainLabel", "components": [
      {"type": "RectTransform"}, {"type": "Text"}, {"type": "TLXLocalizedText", "fields": {"key": "Plain"}}]},
    {"name": "MissingLabel", "components": [
      {"type": "RectTransform"}, {"type": "Text", "fields": {"text": "placeholder"}},
      {"type": "TLXLocalizedText", "fields": {"key": "continue"}}]},
    {"name": "NoSpanishLabel", "components": [
      {"type": "RectTransform"}, {"type": "Text", "fields": {"text": "placeholder", "fontSize": 30}},
      {"type": "TLXLocalizedText", "fields": {"key": "NoSpanish", "isSized": true, "englishSize": 20, "spanishSize": 16,
        "isChangedPosition": true, "englishPosition": [1, 2], "spanishPosition": [3, 4]}}]},
    {"name": "SuppressedLabel", "components": [
      {"type": "RectTransform"}, {"type": "Text", "fields": {"text": "as authored", "fontSize": 30}},
      {"type": "TLXLocalizedText", "fields": {"key": "Continue", "suppress": true, "isSized": true, "englishSize": 20,
        "spanishSize": 16, "isChangedPosition": true, "englishPosition": [10, 20], "spanishPosition": [-5, 7]}}]},
    {"name": "Tray", "active": false, "children": [
      {"name": "HiddenLabel", "components": [
        {"type": "RectTransform"}, {"type": "Text", "fields": {"text": "placeholder"}},
        {"type": "TLXLocalizedText", "fields": {"key": "Continue"}}]}]},
    {"name": "Localization", "components": [
      {"type": "TLXLocalizationManager", "fields": {"canvas": {"ref": "KitCanvas"}}}]}
  ]
})";

class LocalizationTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  // The old root is read in the initializer list, before the body replaces it.
  LocalizationTest() : previousRoot_(host::Resources::Root()) {
    std::string pattern = (fs::temp_directory_path() / "jib-loc-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer. A constructor
    // cannot use the fatal ASSERT macros, hence the non-fatal failure.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
    root_ = pattern;
    host::Resources::SetRoot(root_);
    // A new store per test keeps a "Language" value written by one test out of the next.
    host::InstallPrefs(std::make_unique<host::PrefsStore>());
    language_.Set("en_US.UTF-8");
  }
  ~LocalizationTest() override {
    // The base class would destroy the runtime only after this body, when the folder is already
    // gone.
    runtime_.reset();  // the scene goes before the content it was built from
    host::Resources::Clear();
    host::Resources::SetRoot(previousRoot_);
    host::InstallPrefs(nullptr);
    std::error_code ec;
    // The error_code overload reports failure without throwing a filesystem error, which would end
    // the process if it left a destructor.
    fs::remove_all(root_, ec);
  }

  void WriteTable(const std::string& text, const std::string& file = "TLXLocalizationFile.json") {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // canvas is built. An existing file is replaced, and empty text makes an empty file.
    std::ofstream(root_ / file, std::ios::binary) << text;
  }

  // Instantiates the canvas (the manager wakes) and runs one frame (the manager starts).
  host::Object* BuildCanvas(const char* text = kCanvas) {
    std::vector<host::ContentError> errors;
    // The template is built in the asset scene and only its instance is used, so Find, which
    // searches the active scene, does not meet the template's equally named objects.
    host::Object* prefab = host::BuildTemplateFromText(text, "Prefabs/KitCanvas.json", rt().assetScene(), errors);
    EXPECT_NE(prefab, nullptr) << (errors.empty() ? "" : errors[0].ToString());
    if (!prefab) return nullptr;
    host::Object* canvas = rt().Instantiate(*prefab);
    Tick();
    return canvas;
  }

  // Returns the first object of that name, inactive ones included, or null. Label and Localized
  // dereference the result, so their name must exist and carry the component.
  host::Object* Find(const char* name) {
    for (const auto& o : rt().activeScene().objects())
      if (o->name == name) return o.get();
    return nullptr;
  }
  host::Text& Label(const char* name) { return *Find(name)->GetComponent<host::Text>(); }
  Tavrel::Lumbrix::TLXLocalizedText& Localized(const char* name) {
    return *Find(name)->GetComponent<Tavrel::Lumbrix::TLXLocalizedText>();
  }
  // Needs a living manager, so call it only after BuildCanvas.
  Tavrel::Lumbrix::TLXLocalizationManager& Manager() { return *Tavrel::Lumbrix::TLXLocalizationManager::instance; }

  // Declared first and so destroyed last of these members, after the destructor body has run.
  DeviceLanguage language_;
  fs::path previousRoot_;
  fs::path root_;
};

}  // namespace loctest
