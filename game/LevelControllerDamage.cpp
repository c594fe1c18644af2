// LevelController: damage accounting and the loss of a load out of the level's bounds.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ui/Camera.h"
#include "game/CameraController.h"
#include "game/LevelController.h"

void LevelController::BookDamage(int value) {
  causedDamage = true;
  currentValue = SaturatingSub(currentValue, value);
  damageDone = SaturatingAdd(damageDone, value);
}

void LevelController::ShowCostMarker(const host::Ref<host::Object>& markerTemplate, host::Vec3 worldPos, int value) {
  if (!markerTemplate || !mainUICanvas) return;  // the cost is booked without a marker
  host::Object* marker = host::Runtime::Current()->Instantiate(*markerTemplate, &mainUICanvas->transform());
  marker->transform().SetAsFirstSibling();  // beneath the rest of the interface
  if (host::Camera* cam = CameraController::currentCam.get()) {
    const host::Vec3 screen = cam->WorldToScreenPoint(worldPos);
    marker->transform().SetPosition(host::Vec3(screen.x, screen.y, 0.0f));
  }
  if (marker->transform().childCount() > 0) {
    if (auto* label = marker->transform().GetChild(0)->gameObject().GetComponent<host::Text>())
      label->text = "-$" + std::to_string(value);
  }
}

void LevelController::HitScenery(host::Object* go, int value) {
  if (go) ShowCostMarker(bangUITemplate, go->transform().position(), value);
  BookDamage(value);
}

void LevelController::KnockSomethingToGround(host::Object* go, int value) {
  if (go) ShowCostMarker(crashUITemplate, go->transform().position(), value);
  BookDamage(value);
}

void LevelController::DamageGrabbable(host::Transform* _transform, int value) {
  if (_transform) {
    host::Vec3 p = _transform->position();
    p.x += host::Random::Range(-0.5f, 0.5f);
    p.y += host::Random::Range(0.0f, 0.75f);
    ShowCostMarker(bangUITemplate, p, value);
  }
  BookDamage(value);
}

void LevelController::LostGrabbable() {
  if (levelCompleted) return;
  if (levelData && levelData->ignoreLevelBounds) return;
  StartLose(LevelEnd::LoadLeftTheSite);
}

void LevelController::StartLose(LevelEnd end) {
  if (loseStarted) return;  // one lose sequence per level, whatever lost it
  EndLevel(end);
  StartRoutine(LoseLevel());
}
