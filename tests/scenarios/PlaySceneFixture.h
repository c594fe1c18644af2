#pragma once
// The shipped play scene "PlayLevel" with one level of the build's content folder, a store of its
// own in a temp folder, and the stored progress (rank table, rank, earnings) loaded as the
// executable loads it before a level.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Text.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"
#include "game/PlayerData.h"
#include "game/ProgressRecorder.h"
#include "tests/support/GameFixture.h"

namespace jibtest {

class PlaySceneTest : public GameTest {
 protected:
  // Loads the play scene with `level` and lets the fader go; the level must be running after.
  // plant() writes progress into the fresh store before it is loaded.
  void Play(const std::string& level, const std::function<void()>& plant = {}) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A folder of this run's own: the same test may run in another suite on this machine at once.
    // A parameterised test's names hold slashes ("Suite/Test/0"); the folder is one level all the same.
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    std::string pattern = (std::filesystem::temp_directory_path() / ("jib-play-" + name + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot create a temporary folder";
    dir_ = pattern;
    host::InstallPrefs(std::make_unique<host::PrefsStore>(dir_ / "prefs.sqlite3"));
    host::Resources::SetRoot(ContentDir());
    if (plant) plant();
    ProgressRecorder::LoadStoredProgress();  // as the executable does before a level
    ASSERT_TRUE(host::InstallContentScenes(rt()));
    GlobalData::currentLevel() = level;
    ASSERT_TRUE(rt().LoadSceneNow("PlayLevel")) << "the shipped play scene loads from " << ContentDir();
    Tick(60);  // the level is in and the fader has gone
    lc = rt().FindObjectOfType<LevelController>();
    ASSERT_NE(lc, nullptr);
  }
  void TearDown() override {
    runtime_.reset();
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Ticks until done() holds, at most maxSeconds of frames; true when it came.
  bool TickUntil(const std::function<bool()>& done, float maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60.0f); ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }

  static std::string Text(const host::Ref<host::Text>& t) { return t ? t->text : "<no text>"; }

  LevelController* lc = nullptr;
  std::filesystem::path dir_;
};

}  // namespace jibtest
