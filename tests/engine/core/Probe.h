#pragma once
// Probe components that record their callbacks, so tests can check order and frames.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"

namespace coretest {

// One shared journal: "name:Event@frame".
std::vector<std::string>& Journal();

class Probe : public host::Component {
  HOST_COMPONENT(Probe)
 public:
  // The label the next probe is made with (Awake is logged before a test could set it).
  static inline std::string nextLabel = "p";
  std::string label = nextLabel;
  int hits = 0;
  host::Ref<host::Object> target;
  host::Ref<host::Transform> place;
  host::Ref<Probe> buddy;
  std::vector<host::Ref<host::Object>> list;
  float speed = 1.5f;

  static void Describe(host::TypeBuilder<Probe>& t);
  void Note(const char* event);
  void Hit() { ++hits; }

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

}  // namespace coretest
