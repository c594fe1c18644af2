#pragma once
// A runtime you can Tick(n): a fresh host runtime with an empty active scene, stepped at a fixed
// frame time through the same loop the window and the headless runner use, with the random seed
// set for every test. The engine's own layer: it registers no component types; each layer's
// fixture registers its own (the game's: GameFixture.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Runtime.h"

namespace jibtest {

constexpr float kFrame = 1.0f / 60.0f;

// The content folder of the build (authored files plus generated assets).
std::filesystem::path ContentDir();
// The source tree (for fixtures stored beside the tests).
std::filesystem::path SourceDir();

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest();
  ~RuntimeTest() override;

  host::Runtime& rt() { return *runtime_; }
  void Tick(int frames = 1, float dt = kFrame) { runtime_->Tick(frames, dt); }
  host::Object* Make(const char* name, host::Transform* parent = nullptr) { return runtime_->CreateObject(name, parent); }

  std::unique_ptr<host::Runtime> runtime_;
};

}  // namespace jibtest
