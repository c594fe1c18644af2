#pragma once
// DontKillMe: keeps its object (its whole tree, from the root) alive across scene loads.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

class DontKillMe : public host::Component {
  HOST_COMPONENT(DontKillMe)
 public:
  void Start() override;
};
