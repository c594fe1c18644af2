/*
 * Turns a contact on a chosen layer into a named message sent upwards from the object.
 */
#include "game/scenery/SendCollisionMessage.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/scenery/SceneryCommon.h"

HOST_DEFINE_TYPE(SendCollisionMessage, "SendCollisionMessage")

void SendCollisionMessage::Describe(host::TypeBuilder<SendCollisionMessage>& t) {
  t.Field("collisionLayerToCheck", &SendCollisionMessage::collisionLayerToCheck)
      .Field("messageToBroadcast", &SendCollisionMessage::messageToBroadcast)
      .Field("triggerOnce", &SendCollisionMessage::triggerOnce);
}

void SendCollisionMessage::OnCollisionEnter(const host::Collision& collision) {
  if (!collision.collider) return;
  // A mask of 5 accepts layers 0 and 2; other layers return here without using up triggerOnce.
  if (!scenery::LayerInMask(collision.collider->gameObject().layer, collisionLayerToCheck)) return;
  if (triggerOnce) {
    if (triggered) return;
    // Set before sending, so a contact arising while receivers run cannot send twice.
    triggered = true;
  }
  gameObject().SendMessageUpwards(messageToBroadcast);
}
