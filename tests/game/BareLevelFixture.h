#pragma once
// The least a level needs to run in a test, built in code: a level root tagged "Level" with its
// LevelData, a real LevelController on its object "LevelController" with an objective row
// template, Bullet stepped once per 0.02 s frame with every layer pair colliding, content from the
// build's content folder and no store installed.

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/LevelController.h"
#include "game/LevelData.h"
#include "tests/support/GameFixture.h"

namespace jibtest {

class BareLevelTest : public GameTest {
 protected:
  static constexpr float kStep = 0.02f;  // one physics step per frame

  explicit BareLevelTest(const std::string& levelName) {
    host::InstallPrefs(nullptr);
    host::Resources::SetRoot(ContentDir());
    rt().time().fixedDeltaTime = kStep;
    rt().Service<host::PhysicsWorld>().SetCollisionMatrix(host::CollisionMatrix());

    host::Object* levelRoot = Make("TestLevel");
    levelRoot->tag = "Level";
    levelData = levelRoot->AddComponent<LevelData>();
    levelData->levelName = levelName;
    lc = Make("LevelController")->AddComponent<LevelController>();
    host::Object* row = Make("RowTemplate");
    row->AddComponent<host::Toggle>()->SetIsOnWithoutNotify(false);
    Make("Label", &row->transform())->AddComponent<host::Text>();
    lc->objectiveToggleTemplate = row;
  }

  LevelData* levelData = nullptr;
  LevelController* lc = nullptr;
};

}  // namespace jibtest
