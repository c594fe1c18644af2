/*
 * Turns hard contacts on loads into short-lived dust and fragment objects, a camera shake and a
 * pad rumble. About once a second KnockEffects gives a KnockListener to loads that have none; the
 * listener filters contacts by time and speed and hands the first contact point to Knock. Knock
 * creates the pieces, and from then on the KnockDebris on each one moves it, fades it and destroys
 * its object.
 */
#include "game/KnockEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/MeshRenderer.h"
#include "game/CameraController.h"
#include "game/Grabbable.h"

HOST_DEFINE_TYPE(KnockEffects, "KnockEffects")
HOST_DEFINE_TYPE(KnockListener, "KnockListener")
HOST_DEFINE_TYPE(KnockDebris, "KnockDebris")

namespace {

// Seconds between looks for loads without a listener.
constexpr float kListSeconds = 1.0f;

// A small deterministic spread in -1..1 (the effects must not take from the game's random
// numbers, or a replayed run would deal differently).
float Spread(unsigned& seed) {
  // Unsigned overflow wraps by definition, so the same starting seed gives the same sequence. The
  // seed is taken by reference: each call moves it on.
  seed = seed * 1664525u + 1013904223u;
  // Dropping the low 8 bits leaves 24, which a float holds exactly: 0 maps to -1, 1 << 23 to 0,
  // and the largest value stays just below 1.
  return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
}

}  // namespace

void KnockEffects::Describe(host::TypeBuilder<KnockEffects>& t) {
  t.Field("fragments", &KnockEffects::fragments)
      .Field("dustPuffs", &KnockEffects::dustPuffs)
      .Field("heavyKnockSpeed", &KnockEffects::heavyKnockSpeed)
      .Field("shakePerSpeed", &KnockEffects::shakePerSpeed)
      .Field("rumblePerSpeed", &KnockEffects::rumblePerSpeed)
      .Field("rumbleSeconds", &KnockEffects::rumbleSeconds)
      .Field("dustColor", &KnockEffects::dustColor)
      .Field("fragmentColor", &KnockEffects::fragmentColor);
}

void KnockEffects::ListenToLoads() {
  host::Runtime* rt = host::Runtime::Current();
  if (!rt) return;
  // The runtime call appends, so without this the pointers of the previous look would be walked
  // again.
  loads_.clear();
  rt->AppendObjectsOfType(loads_);
  for (Grabbable* load : loads_) {
    // A second listener on the same load would report each contact twice.
    if (load->gameObject().GetComponent<KnockListener>()) continue;
    load->gameObject().AddComponent<KnockListener>()->effects = this;
  }
}

void KnockEffects::Update() {
  sinceListed_ += host::Time::deltaTime();
  // sinceListed_ starts at 1e9, so the first Update lists the loads at once instead of a second
  // later.
  if (sinceListed_ < kListSeconds) return;
  sinceListed_ = 0.0f;
  ListenToLoads();
}

void KnockEffects::Knock(const host::Vec3& point, float speed) {
  ++knocks;
  host::Runtime* rt = gameObject().runtime();
  if (!rt) return;
  auto spawn = [&](const char* name, float size, const host::Color& color, const host::Vec3& velocity, float gravity,
                   float growth, float life) {
    host::Object* o = rt->CreateObject(name);
    o->transform().SetPosition(point);
    o->transform().SetLocalScale(host::Vec3(size));
    auto* mesh = o->AddComponent<host::MeshRenderer>();
    mesh->color = color;
    auto* d = o->AddComponent<KnockDebris>();
    d->velocity = velocity;
    d->gravity = gravity;
    d->growth = growth;
    d->life = life;
  };
  // Sideways speed follows the impact only up to 10 m/s: a 4 m/s knock gives 1.0, anything from 10
  // m/s up gives 2.5.
  const float push = std::min(speed, 10.0f) * 0.25f;
  for (int i = 0; i < dustPuffs; ++i)
    spawn("KnockDust", 0.35f, dustColor,
          host::Vec3(Spread(seed_) * push, 0.4f + 0.3f * std::fabs(Spread(seed_)), Spread(seed_) * push), 0.0f, 2.5f, 0.9f);
  for (int i = 0; i < fragments; ++i)
    spawn("KnockFragment", 0.08f + 0.04f * std::fabs(Spread(seed_)), fragmentColor,
          host::Vec3(Spread(seed_) * push * 1.5f, 1.5f + push * std::fabs(Spread(seed_)), Spread(seed_) * push * 1.5f), 9.81f,
          0.0f, 0.8f);
  if (speed >= heavyKnockSpeed)
    if (CameraController* cams = rt->FindObjectOfType<CameraController>()) cams->Shake(speed * shakePerSpeed);
  Rumble(speed);
}

void KnockEffects::Rumble(float speed) {
  if (host::Prefs().GetInt(kRumbleKey, 1) == 0) return;
  if (host::Runtime* rt = gameObject().runtime()) rt->input().RequestRumble(std::min(speed * rumblePerSpeed, 1.0f), rumbleSeconds);
}

void KnockListener::OnCollisionEnter(const host::Collision& collision) {
  if (!effects || collision.contacts.empty()) return;
  const Grabbable* load = gameObject().GetComponent<Grabbable>();
  if (host::Time::timeSinceLevelLoad() <= Grabbable::kImpactGraceSeconds) return;
  const float speed = glm::length(collision.relativeVelocity);
  // The same knocks that cost money: the load's own damage speed.
  if (speed <= (load ? load->velocityDamageThreshold : 1.0f)) return;
  effects->Knock(collision.contacts.front().point, speed);
}

void KnockDebris::Update() {
  const float dt = host::Time::deltaTime();
  age += dt;
  // Leaving here also keeps age / life below 1 in the fade further down, so the alpha cannot turn
  // negative.
  if (age >= life) {
    gameObject().runtime()->Destroy(&gameObject());
    return;
  }
  velocity.y -= gravity * dt;
  host::Transform& t = transform();
  t.SetPosition(t.position() + velocity * dt);
  if (growth != 0.0f) t.SetLocalScale(t.localScale() * (1.0f + growth * dt));
  // Thinning out over the life.
  if (auto* mesh = gameObject().GetComponent<host::MeshRenderer>()) {
    // A negative value means not taken yet. Each fade is worked out from this first alpha, not
    // from the faded one: dust at 0.55 has 0.275 left halfway through its life.
    if (startAlpha < 0.0f) startAlpha = mesh->color.a;
    mesh->color.a = startAlpha * (1.0f - age / life);
  }
}
