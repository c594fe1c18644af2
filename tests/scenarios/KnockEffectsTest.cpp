// Knocks in the shipped play scene: a load dropped onto the ground from a height throws dust and
// fragments at the contact point when the knock costs damage, and a heavy one shakes the picture
// unless the player has switched camera shake off; every knock asks the pad for a rumble as strong
// as the hit unless the player has switched rumble off; a soft touch shows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Camera.h"
#include "game/CameraController.h"
#include "game/Grabbable.h"
#include "game/KnockEffects.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

using host::Vec3;

struct DropCase {
  const char* name;
  float speed;        // impact speed, as a share of the knock speed named below
  bool ofHeavy;       // share of the heavy knock speed (else of the load's damage speed)
  bool shakeSetting;   // the stored camera-shake setting
  bool rumbleSetting;  // the stored rumble setting
  bool debris, shake, rumble;  // expected
};
constexpr DropCase kDrops[] = {
    // name                       speed  of heavy  shake  rumble  debris  shake  rumble
    {"a soft touch",              0.5f,  false,    true,  true,   false,  false, false},
    {"a knock",                   1.6f,  false,    true,  true,   true,   false, true},
    {"a heavy knock",             1.5f,  true,     true,  true,   true,   true,  true},
    {"a heavy knock, shake off",  1.5f,  true,     false, true,   true,   false, true},
    {"a knock, rumble off",       1.6f,  false,    true,  false,  true,   false, false},
};

class KnockEffectsTest : public jibtest::PlaySceneTest {};

TEST_F(KnockEffectsTest, KnocksThrowDebrisAtTheContactAndHeavyOnesShakeThePicture) {
  for (const DropCase& c : kDrops) {
    SCOPED_TRACE(c.name);
    Play("Level1");
    ASSERT_FALSE(HasFatalFailure());
    host::Prefs().SetInt(CameraController::kCameraShakeKey, c.shakeSetting ? 1 : 0);
    host::Prefs().SetInt(KnockEffects::kRumbleKey, c.rumbleSetting ? 1 : 0);
    Tick(60);  // past the level's settling grace
    Grabbable* load = rt().FindObjectOfType<Grabbable>();
    const KnockEffects* effects = rt().FindObjectOfType<KnockEffects>();
    const auto* cams = rt().FindObjectOfType<CameraController>();
    ASSERT_TRUE(load && effects && cams);
    ASSERT_TRUE(load->gameObject().GetComponent<KnockListener>()) << "the load is listened to";

    // Lift it so it falls onto the ground at the case's speed.
    const float speed = c.speed * (c.ofHeavy ? effects->heavyKnockSpeed : load->velocityDamageThreshold);
    const Vec3 rest = load->transform().position();
    load->transform().SetPosition(rest + Vec3(0, speed * speed / (2.0f * 9.81f), 0));
    bool shook = false;
    Vec3 firstDebris(0.0f);
    int debris = 0;
    float rumble = 0.0f;  // the strongest asked for, taken each frame as the window takes it
    for (int f = 0; f < 120 && !(debris > 0 && f > 90); ++f) {
      Tick();
      if (const auto r = rt().input().TakeRumble()) rumble = std::max(rumble, r->strength);
      const auto found = rt().FindObjectsOfType<KnockDebris>();
      if (debris == 0 && !found.empty()) firstDebris = found.front()->transform().position();
      debris = std::max(debris, static_cast<int>(found.size()));
      if (const host::Camera* cut = cams->cutCamera(); cut && cams->shakeLeft() > 0.0f) {
        EXPECT_EQ(host::Camera::Foremost(), cut) << "the shaken picture is the one drawn";
        const float jolt = glm::length(cut->transform().position() - CameraController::currentCam->transform().position());
        EXPECT_LE(jolt, cams->maxShake + 1e-4f);
        shook = shook || jolt > 1e-3f;
      }
    }
    EXPECT_EQ(debris > 0, c.debris);
    EXPECT_EQ(shook, c.shake);
    EXPECT_EQ(rumble > 0.0f, c.rumble);
    if (c.rumble) {
      EXPECT_NEAR(rumble, std::min(speed * effects->rumblePerSpeed, 1.0f), 0.35f * rumble) << "as strong as the hit";
    }
    if (c.debris) {
      // Thrown from where it touched the ground (its top at 0), under the load.
      EXPECT_LT(glm::length(Vec3(firstDebris.x - rest.x, 0, firstDebris.z - rest.z)), 1.0f);
      EXPECT_NEAR(firstDebris.y, 0.0f, 0.6f);
      EXPECT_GT(lc->damageDone, 0) << "a knock that shows is one that costs";
    }
    Tick(90);
    EXPECT_TRUE(rt().FindObjectsOfType<KnockDebris>().empty()) << "debris is gone after its life";
    EXPECT_EQ(cams->cutCamera(), nullptr) << "the shake has died away";
    TearDown();
    runtime_ = std::make_unique<host::Runtime>();
  }
}

}  // namespace
