#pragma once
// The seam to the player platform's event transport: every composed batch text is handed to the
// installed transport, one text per call, in the order of the calls. Where the batches go, how they
// are wrapped and when replies arrive is the transport's business; it hands each reply back to the
// parser of the composer named by the batch's kind (see EventBatchKind) and reports an undeliverable
// badge batch with EventManagerBase::BadgeEventFailed().
//
// Everything runs on the frame loop's thread; a transport that works on another thread must bring
// its replies back to it before calling into the kit.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrel::Net {

// Which composer made a batch, and so where its reply goes.
enum class EventBatchKind {
  Badge,     // EventManagerBase::SendBadgeEvent; reply to EventManagerBase::ParseEventReturnData
  Data,      // EventManagerBase::SendDataEvent; reply to EventManagerBase::ParseEventReturnData
  GameData,  // JibstackDataSchema::SendEvents; reply to JibstackDataSchema::ParseEventReturnData
};

// "Badge", "Data" or "GameData", for log lines.
std::string_view ToString(EventBatchKind kind);

class IEventTransport {
 public:
  virtual ~IEventTransport() = default;
  // Takes one composed batch. May reply at once (from inside this call) or later.
  virtual void Send(EventBatchKind kind, std::string text) = 0;
};

// The transport of a build without the platform: it keeps every batch, in call order, and delivers
// nothing, so no reply ever comes and the game plays on. Batches stay until Clear().
class QueueingTransport final : public IEventTransport {
 public:
  struct Batch {
    EventBatchKind kind;
    std::string text;
    friend bool operator==(const Batch&, const Batch&) = default;
  };

  void Send(EventBatchKind kind, std::string text) override;

  // Every batch handed over since construction or the last Clear(), oldest first.
  const std::vector<Batch>& Batches() const { return batches_; }
  void Clear() { batches_.clear(); }

 private:
  std::vector<Batch> batches_;
};

// The process-wide transport the composers hand their batches to. Until one is installed, a
// QueueingTransport serves.
IEventTransport& EventTransport();
// Installs transport as the process-wide one (nullptr: back to a fresh QueueingTransport). The
// previous transport is destroyed; do not install from inside its own Send.
void InstallEventTransport(std::unique_ptr<IEventTransport> transport);

}  // namespace Tavrel::Net
