// LevelController: damage accounting and the loss of a load out of the level's bounds.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/scene/Camera.h"
#include "game/CameraController.h"
#include "game/DamageLedger.h"
#include "game/Grabbable.h"
#include "game/LevelController.h"
#include "game/scenery/CollidableScenery.h"
#include "game/scenery/CraneCollider.h"
#include "game/scenery/MovingObstacle.h"

namespace {

// Whether o books damage of its own, so a part of it is named for itself.
bool BooksDamage(const host::Object& o) {
  return o.GetComponent<CollidableScenery>() || o.GetComponent<MovingObstacle>() || o.GetComponent<Grabbable>() ||
         o.GetComponent<CraneCollider>();
}

// What a player calls the thing o is part of: o's highest ancestor below the level's root (or the
// scene), stopping under an ancestor that books damage itself. A car is named for its route
// ("Van"), a locomotive for its line, a rooftop tank for itself, the crane's jib for the crane.
std::string WhatWasHit(const host::Object& o) {
  const host::Object* named = &o;
  for (const host::Transform* p = o.transform().parent(); p; p = p->parent()) {
    const host::Object& up = p->gameObject();
    if (up.tag == "Level" || BooksDamage(up)) break;
    named = &up;
  }
  return DisplayName(named->name);
}

}  // namespace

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
  damageLedger.Book(go ? WhatWasHit(*go) : std::string(), DamageKind::Hit, value);
  BookDamage(value);
}

void LevelController::KnockSomethingToGround(host::Object* go, int value) {
  if (go) ShowCostMarker(crashUITemplate, go->transform().position(), value);
  damageLedger.Book(go ? WhatWasHit(*go) : std::string(), DamageKind::KnockedDown, value);
  BookDamage(value);
}

void LevelController::DamageGrabbable(host::Transform* _transform, int value) {
  if (_transform) {
    host::Vec3 p = _transform->position();
    p.x += host::Random::Range(-0.5f, 0.5f);
    p.y += host::Random::Range(0.0f, 0.75f);
    ShowCostMarker(bangUITemplate, p, value);
  }
  const host::Object* hit = _transform ? &_transform->gameObject() : nullptr;
  const DamageKind kind = hit && hit->GetComponent<CraneCollider>() ? DamageKind::Crane : DamageKind::Load;
  damageLedger.Book(hit ? WhatWasHit(*hit) : std::string(), kind, value);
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
