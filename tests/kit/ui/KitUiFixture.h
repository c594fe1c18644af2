#pragma once
// The kit's UI as the menu scene includes it: a canvas holding the "Prefabs/Kit/LumbrixUI"
// template (every kit panel, the banner and the badge pop-up), and the localization manager over
// it reading the game's own translation table, with the build's generated content and an
// in-memory store.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "kit/localization/TLXLocalizationManager.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/GameFixture.h"

namespace kituitest {

inline const char* kKitCanvas = R"({
  "name": "KitCanvas",
  "components": [{"type": "RectTransform"},
                 {"type": "Canvas", "fields": {"scaleMode": "ConstantPixelSize", "scaleFactor": 1}}],
  "children": [
    {"template": "Prefabs/Kit/LumbrixUI"},
    {"name": "Localization",
     "components": [{"type": "TLXLocalizationManager", "fields": {"canvas": {"ref": "KitCanvas"}}}]}
  ]
})";

class KitUiTest : public jibtest::WithGameState<uitest::UiTest> {
 protected:
  static constexpr float kStep = 1.0f / 16.0f;  // adds up exactly

  KitUiTest() {
    host::Resources::SetRoot(jibtest::ContentDir());
    host::InstallPrefs(std::make_unique<host::PrefsStore>());
    std::vector<host::ContentError> errors;
    host::Object* prefab =
        host::BuildTemplateFromText(kKitCanvas, "Prefabs/KitCanvas.json", rt().assetScene(), errors);
    EXPECT_NE(prefab, nullptr) << (errors.empty() ? "" : errors[0].ToString());
    if (prefab) canvas = rt().Instantiate(*prefab);
    Tick(1, kStep);  // the manager fills the labels when it starts
  }
  ~KitUiTest() override {
    runtime_.reset();  // the scene goes before the content it was built from
    host::Resources::Clear();
    host::InstallPrefs(nullptr);
  }

  void Seconds(float s) { Tick(static_cast<int>(s / kStep + 0.5f), kStep); }

  host::Object* Find(const std::string& name) const {
    for (const auto& o : runtime_->activeScene().objects())
      if (o->name == name) return o.get();
    return nullptr;
  }
  template <class T>
  T& Get(const std::string& objectName) const {
    host::Object* o = Find(objectName);
    EXPECT_NE(o, nullptr) << objectName;
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << objectName;
    return *c;
  }
  // The text of the label on the named object under parentName.
  std::string LabelText(const std::string& parentName, const std::string& childName) const {
    host::Object* parent = Find(parentName);
    if (!parent) return "<no " + parentName + ">";
    for (host::Transform* t : parent->transform().children())
      if (t->gameObject().name == childName) return t->gameObject().GetComponent<host::Text>()->text;
    return "<no " + childName + ">";
  }
  Tavrel::Lumbrix::TLXLocalizationManager& Manager() const { return *Tavrel::Lumbrix::TLXLocalizationManager::instance; }
  bool Click(const char* objectName) { return host::EventSystem::Current().Click(objectName); }

  host::Object* canvas = nullptr;
};

}  // namespace kituitest
