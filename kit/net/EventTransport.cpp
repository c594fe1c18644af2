/*
 * Holds the one process-wide transport and supplies a default that only stores the batches it is
 * given.
 */
#include "kit/net/EventTransport.h"

#include <utility>

namespace Tavrel::Net {
namespace {

std::unique_ptr<IEventTransport>& Slot() {
  // Built on the first call, so even a very early sender finds a transport.
  static std::unique_ptr<IEventTransport> slot = std::make_unique<QueueingTransport>();
  return slot;
}

}  // namespace

std::string_view ToString(EventBatchKind kind) {
  switch (kind) {
    case EventBatchKind::Badge: return "Badge";
    case EventBatchKind::Data: return "Data";
    case EventBatchKind::GameData: return "GameData";
  }
  return "Unknown";
}

void QueueingTransport::Send(EventBatchKind kind, std::string text) { batches_.push_back({kind, std::move(text)}); }

IEventTransport& EventTransport() { return *Slot(); }

void InstallEventTransport(std::unique_ptr<IEventTransport> transport) {
  // The assignment destroys the old transport, so a reference obtained earlier from
  // EventTransport() must not be used afterwards.
  Slot() = transport ? std::move(transport) : std::make_unique<QueueingTransport>();
}

}  // namespace Tavrel::Net
