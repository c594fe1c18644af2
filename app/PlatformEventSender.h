#pragma once
// PlatformEventSender: the event transport of a build that talks to the platform. Every batch the
// kit hands over goes into the durable outbox at once, in call order; Poll, once a frame, delivers
// them oldest first, one at a time, as an HTTP POST to the platform's address, whose body is the
// batch wrapped with the game's identifier (WrapBatch).
//
// Each try carries the batch's delivery key as the Idempotency-Key header (the same key on every
// try, in every run and instance), and the signed-in player of its composing as Player-Id
// (percent-encoded; left out for nobody). The batch is claimed in the outbox before each try, so a
// second instance on the same profile waits rather than sending it too, and a try cut off by a
// kill is made again with the same key once the claim is found stale.
//
// A batch leaves the outbox only after a 2xx answer; its reply then goes to the parser of the
// composer that made it (EventManagerBase's for Badge and Data batches, JibstackDataSchema's for
// GameData). A failure is retried with a doubling wait while the next batches wait behind, so the
// platform sees them in order; only an answer that blames the batch itself (400, 413, 422) sets
// it aside in the outbox (kept, never resent) so it cannot hold up the rest.
//
// The player waiting on a badge batch is let go (EventManagerBase::BadgeEventFailed) once its
// delivery has failed badgeAttemptsBeforeFailure times or it was refused; the batch itself is still
// delivered when the platform can be reached again, and its late reply still reaches the parser.
//
// With no address nothing is sent: batches stay in the outbox for a run that has one.
// Frame loop thread only.

#include <memory>
#include <string>
#include <string_view>

#include "app/PlatformOutbox.h"
#include "engine/net/WebDownload.h"
#include "kit/net/EventTransport.h"

struct PlatformSenderSettings {
  std::string url;                // the platform's event address (http or https); empty: send nothing
  double firstRetrySeconds = 2;   // wait after the first failed delivery; doubles with each failure
  double maxRetrySeconds = 300;   // longest wait between two tries
  int badgeAttemptsBeforeFailure = 3;
  double claimMarginSeconds = 10;  // a claim lasts the request's time limit and this much more
  host::WebDownloadLimits limits{.maxBytes = std::size_t{1} << 20, .timeoutSeconds = 20};  // per request
};

class PlatformEventSender final : public Tavrel::Net::IEventTransport {
 public:
  PlatformEventSender(std::unique_ptr<PlatformOutbox> outbox, PlatformSenderSettings settings);
  ~PlatformEventSender() override;

  // Stores the batch in the outbox; delivery happens in Poll, never inside this call.
  void Send(Tavrel::Net::EventBatchKind kind, std::string text) override;

  // Finishes the delivery in flight when it is done and starts the next one when due. now: seconds
  // on a clock that only goes forward while one runtime lives (its real time).
  void Poll(double now);

  // The POST body of a batch: {"gameID":"jibstack", + text + }.
  static std::string WrapBatch(std::string_view text);
  // The headers of a try of entry, besides the content type.
  static host::WebDownload::Headers DeliveryHeaders(const PlatformOutbox::Entry& entry);

  const PlatformOutbox& outbox() const { return *outbox_; }
  const PlatformSenderSettings& settings() const { return settings_; }
  bool delivering() const { return inFlight_ != nullptr; }

 private:
  void Finish(double now);
  // The wait after the given number of failed tries: firstRetrySeconds doubled with each further
  // failure, at most maxRetrySeconds.
  double RetryDelay(int attempts) const;

  std::unique_ptr<PlatformOutbox> outbox_;
  PlatformSenderSettings settings_;
  std::unique_ptr<host::WebDownload> inFlight_;
  PlatformOutbox::Entry inFlightEntry_;
  double nextAttemptAt_ = 0.0;
  double lastNow_ = 0.0;
};
