#pragma once
// KillMe: removes its object on request, typically as the "Kill" message of a
// SendCollisionMessage. The object goes at the end of the frame, the runtime's one safe point for
// destroys (the request often comes from inside a contact callback).

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

class KillMe : public host::Component {
  HOST_COMPONENT(KillMe)
 public:
  static void Describe(host::TypeBuilder<KillMe>& t);

  void Kill();
};
