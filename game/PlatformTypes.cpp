// Process-wide state of the platform events: the badge flags' manager, the game-data record and
// the event transport slot.
#include "game/JibstackDataSchema.h"
#include "kit/EventManagerBase.h"
#include "kit/net/EventTransport.h"

// Every static back to its initial values; the transport slot back to a fresh queueing transport.
void ResetPlatformState() {
  Tavrel::Lumbrix::EventManagerBase::Reset();
  JibstackDataSchema::Reset();
  Tavrel::Net::InstallEventTransport(nullptr);
}
