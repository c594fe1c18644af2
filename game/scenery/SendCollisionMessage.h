#pragma once
// SendCollisionMessage: when something on one of the chosen layers touches the object, sends the
// named message to this object and each of its ancestors; every component there that answers to
// that name (taking no argument) runs it, and no receiver is no error. With triggerOnce it fires
// once per scene. Layers are tested as bits of collisionLayerToCheck read as a signed value, so
// layer 31 never matches.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

class SendCollisionMessage : public host::Component {
  HOST_COMPONENT(SendCollisionMessage)
 public:
  static void Describe(host::TypeBuilder<SendCollisionMessage>& t);

  // ---- scene ----
  int collisionLayerToCheck = 0;   // layer mask: bit i for layer i
  std::string messageToBroadcast;  // the operation name ("Kill", "Stop", ...)
  bool triggerOnce = false;

  // ---- state ----
  bool triggered = false;  // fired already (kept only with triggerOnce)

  void OnCollisionEnter(const host::Collision& collision) override;
};
