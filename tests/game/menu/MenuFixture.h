#pragma once
// The shipped scenes on a real runtime, with the build list and scenes of the content folder and a
// real PrefsStore file in a temporary folder (installed as the process-wide store for the test).

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Screen.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

namespace menutest {

class ContentSceneTest : public jibtest::GameTest {
 protected:
  ContentSceneTest() {
    host::Screen::Reset();
    host::Resources::SetRoot(jibtest::ContentDir());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefsFolder.StorePath()));
    installed = host::InstallContentScenes(rt());
  }
  ~ContentSceneTest() override {
    runtime_.reset();  // the scene goes while its store is still the installed one
    host::InstallPrefs(nullptr);
  }

  // Loads the scene now; false when it failed.
  bool Load(std::string_view scene) { return installed && rt().LoadSceneNow(scene); }
  // Ticks whole seconds at the fixed frame time (rounded to frames).
  void Seconds(float s) { Tick(static_cast<int>(s / jibtest::kFrame + 0.5f)); }
  // Ticks until the active scene is `scene`, for at most `seconds`; true when it got there.
  bool TickUntilScene(std::string_view scene, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / jibtest::kFrame); ++i) {
      if (rt().activeScene().name() == scene) return true;
      Tick();
    }
    return rt().activeScene().name() == scene;
  }
  host::PrefsStore& store() { return host::Prefs(); }

  jibtest::PrefsFixture prefsFolder;
  bool installed = false;
};

}  // namespace menutest
