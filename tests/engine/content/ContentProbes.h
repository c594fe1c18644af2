#pragma once
// Probe component types for the content tests: fields of every FieldType, a derived type for
// component references, and a record of what Awake saw.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace contenttest {

enum class DialKind : std::int32_t { Small = 0, Medium = 1, Large = 10 };
host::EnumInfo HostEnumInfo(DialKind*);

// A custom value type: content writes it as [lo, hi] with lo <= hi.
struct Span {
  float lo = 0;
  float hi = 1;
  static const host::CustomOps& HostCustomOps();
};

class Blinker : public host::Component {
  HOST_COMPONENT(Blinker)
 public:
  float rate = 1;
  static void Describe(host::TypeBuilder<Blinker>& t);
};

class FastBlinker : public Blinker {
  HOST_COMPONENT(FastBlinker)
 public:
  float boost = 2;
  static void Describe(host::TypeBuilder<FastBlinker>& t);
};

class Gauge : public host::Component {
  HOST_COMPONENT(Gauge)
 public:
  bool timed = false;
  int count = 0;
  float maxTime = 0;
  std::string label;
  host::Vec2 size{0, 0};
  host::Vec3 offset{0, 0, 0};
  host::Quat tilt = host::kIdentityQuat;
  host::Color tint;
  DialKind kind = DialKind::Small;
  host::Ref<host::Object> target;
  host::Ref<host::Transform> anchor;
  host::Ref<Blinker> blinker;
  host::Ref<host::Object> spawn;
  host::AssetRef<host::TextAsset> notes;
  host::AssetRef<host::SoundClip> chime;
  host::AssetRef<host::Picture> picture;
  std::vector<host::Ref<host::Object>> targets;
  std::vector<float> steps;
  std::vector<DialKind> kinds;
  Span span;

  // What Awake saw: it must run once, after every field of the file is set.
  int awakes = 0;
  int countAtAwake = -1;
  host::Object* targetAtAwake = nullptr;
  std::size_t targetsAtAwake = 0;

  static void Describe(host::TypeBuilder<Gauge>& t);
  void Awake() override {
    ++awakes;
    countAtAwake = count;
    targetAtAwake = target.get();
    targetsAtAwake = targets.size();
  }
};

// Registers the probe types and the Span binding (idempotent).
void RegisterProbes();

// The fixture content folder stored beside the tests.
std::filesystem::path FixtureRoot();

// A content folder of its own under the test temp folder, removed afterwards.
class TempContent {
 public:
  explicit TempContent(const std::string& name);
  ~TempContent();
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Writes a file (folders made as needed) and returns its full path.
  std::filesystem::path Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path root_;
};

}  // namespace contenttest
