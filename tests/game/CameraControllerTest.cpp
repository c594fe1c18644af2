// The play cameras: the stored choice restored at start, the camera button cycling and storing,
// the published active camera, and a stored choice that no longer fits the camera list.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Camera.h"
#include "game/CameraController.h"
#include "game/ProgressKeys.h"
#include "tests/support/GameFixture.h"

// Checks that a camera index in the preferences, the active flags of three camera objects and a
// static "current camera" stay in step. Tests write the preference first, then call Build, whose
// single frame starts the controller and makes it read the index; SwitchCamera then moves on from
// there. The static and the preferences outlive a scene, so tests must clear or replace them
// themselves. The drawn camera is checked separately, because during an ease it is none of the
// three.
void ResetCraneState();

namespace {

class CameraControllerTest : public jibtest::GameTest {
 protected:
  // Dropped before and after each test, since an index left behind by one test would become the
  // next one's starting camera.
  CameraControllerTest() { host::InstallPrefs(nullptr); }
  ~CameraControllerTest() override { host::InstallPrefs(nullptr); }

  // Three cameras (all active, as a scene leaves them) and a controller cycling them; started.
  void Build() {
    for (std::size_t i = 0; i < cams.size(); ++i) {
      host::Object* o = Make(("Camera" + std::to_string(i)).c_str());
      cams[i] = o->AddComponent<host::Camera>();
    }
    controller = Make("Cameras")->AddComponent<CameraController>();
    // The list order must match cams, because the stored index is compared against positions in
    // both.
    for (host::Camera* c : cams) controller->sceneCameras.emplace_back(c);
    Tick();
  }
  // Which camera objects are active, as a three-letter picture ("--x").
  std::string Active() const {
    // Position i in the string is cams[i], so "-x-" means that only index 1 is on.
    std::string s;
    for (const host::Camera* c : cams) s += c->gameObject().activeSelf() ? 'x' : '-';
    return s;
  }

  std::array<host::Camera*, 3> cams{};
  CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, StartsOnTheStoredCameraAndTheButtonCyclesAndStores) {
  // Has to come before Build: the controller takes the stored index when it starts, inside Build's
  // frame.
  host::Prefs().SetInt(ProgressKeys::kCurrentCamera, 2);
  Build();
  EXPECT_EQ(Active(), "--x");
  EXPECT_EQ(controller->currentCamera, 2);
  EXPECT_EQ(CameraController::currentCam.get(), cams[2]);
  EXPECT_EQ(host::Camera::Foremost(), cams[2]) << "the only camera left on is the one drawn from";

  controller->SwitchCamera();
  EXPECT_EQ(Active(), "x--") << "the last camera wraps to the first";
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kCurrentCamera, -1), 0);
  EXPECT_EQ(CameraController::currentCam.get(), cams[0]);

  controller->SwitchCamera();
  EXPECT_EQ(Active(), "-x-");
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kCurrentCamera, -1), 1);
  EXPECT_EQ(CameraController::currentCam.get(), cams[1]);
}

TEST_F(CameraControllerTest, ASwitchEasesThePictureToTheNewCameraOverAFractionOfASecond) {
  Build();
  cams[0]->transform().SetPosition(host::Vec3(0, 10, 0));
  cams[1]->transform().SetPosition(host::Vec3(20, 10, 0));
  cams[0]->fieldOfView = 40.0f;
  cams[1]->fieldOfView = 80.0f;
  Tick();
  controller->SwitchCamera();
  EXPECT_EQ(CameraController::currentCam.get(), cams[1]) << "the new camera is current at once";
  // Starts below the old camera's x of 0, so a first eased frame still at 0 passes the strict
  // comparison.
  float lastX = -1.0f;
  int easing = 0;
  // The 60 frame cap ends the loop if the ease never finishes; the check after the loop then fails
  // instead of the test hanging.
  for (int frame = 0; frame < 60 && host::Camera::Foremost() != cams[1]; ++frame) {
    Tick();
    const host::Camera* drawn = host::Camera::Foremost();
    // On the frame where the ease ends, the drawn camera is already the target, which would fail
    // the cutCamera check below.
    if (drawn == cams[1]) break;
    ASSERT_EQ(drawn, controller->cutCamera());
    const float x = drawn->transform().position().x;
    EXPECT_GT(x, lastX) << "moves steadily from the old camera to the new";
    EXPECT_LT(x, 20.0f);
    EXPECT_GT(drawn->fieldOfView, 40.0f - 1e-3f);
    EXPECT_LT(drawn->fieldOfView, 80.0f + 1e-3f);
    lastX = x;
    ++easing;
  }
  EXPECT_EQ(host::Camera::Foremost(), cams[1]) << "the ease ends on the new camera";
  // Counts at 60 frames a second and drops the fraction: a cutSeconds of 0.5 would give 30, and 28
  // to 32 eased frames would pass.
  const int expected = static_cast<int>(controller->cutSeconds * 60.0f);
  EXPECT_NEAR(easing, expected, 2) << "the ease lasts cutSeconds";
  EXPECT_EQ(Active(), "-x-") << "the scene's cameras switch as before";
}

TEST_F(CameraControllerTest, NothingStoredStartsOnTheFirstCamera) {
  Build();
  EXPECT_EQ(Active(), "x--");
  EXPECT_FALSE(host::Prefs().HasKey(ProgressKeys::kCurrentCamera)) << "starting stores nothing";
}

TEST_F(CameraControllerTest, AStoredCameraOutsideTheListFallsBackToTheFirstWithAWarning) {
  // Valid indices are 0 to 2, so 3 is the first one past the end and -1 lies just below the start.
  for (int stored : {3, 7, -1}) {
    SCOPED_TRACE(stored);
    rt().NewEmptyScene();
    host::Prefs().SetInt(ProgressKeys::kCurrentCamera, stored);
    // Must exist before Build, as the warning is logged while the controller starts.
    host::LogCapture log;
    Build();
    EXPECT_EQ(Active(), "x--");
    EXPECT_EQ(controller->currentCamera, 0);
    EXPECT_EQ(CameraController::currentCam.get(), cams[0]);
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "stored camera " + std::to_string(stored)));
    // Moving on to index 1 shows that the fallback reset the index itself and not just the active
    // object.
    controller->SwitchCamera();
    EXPECT_EQ(Active(), "-x-");
  }
}

TEST_F(CameraControllerTest, ThePublishedCameraGoesWithItsSceneAndWithAProcessReset) {
  Build();
  ASSERT_EQ(CameraController::currentCam.get(), cams[0]);
  // The pointers in cams are stale from here until the next Build refills them, so they are not
  // followed in between.
  rt().NewEmptyScene();
  Tick();
  EXPECT_EQ(CameraController::currentCam.get(), nullptr) << "it reads as none once its camera is gone";

  Build();
  ASSERT_TRUE(CameraController::currentCam);
  ResetCraneState();
  EXPECT_FALSE(CameraController::currentCam);
}

TEST_F(CameraControllerTest, NoCamerasIsWarnedAboutAndSwitchesNothing) {
  host::LogCapture log;
  // Bypasses Build so that sceneCameras stays empty.
  controller = Make("Cameras")->AddComponent<CameraController>();
  Tick();
  controller->SwitchCamera();
  // An exact total over the start and the button press together, so an extra warning from either
  // fails.
  EXPECT_EQ(log.Count(host::LogLevel::Warning), 2);
  EXPECT_FALSE(CameraController::currentCam);
  EXPECT_FALSE(host::Prefs().HasKey(ProgressKeys::kCurrentCamera));
}

}  // namespace
