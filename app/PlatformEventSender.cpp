#include "app/PlatformEventSender.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "game/JibstackDataSchema.h"
#include "kit/CurrentLudrin.h"
#include "kit/EventManagerBase.h"
#include "kit/GameIdentifiers.h"

using Tavrel::Lumbrix::EventManagerBase;
using Tavrel::Net::EventBatchKind;

namespace {

// Answers that blame the batch itself (malformed, too large, unprocessable): sending it again would
// get the same answer. Every other failure — no answer, 5xx, a wrong address or missing rights
// (404, 401, 403: the same for every batch) — is retried, so a misconfigured run sets nothing aside.
bool RefusesTheBatch(long status) { return status == 400 || status == 413 || status == 422; }

// The player id as header text: everything but letters, digits and -._~ percent-encoded, so no
// id can end the header or start another.
std::string PercentEncoded(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += ch;
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

void HandReply(EventBatchKind kind, std::string_view reply) {
  switch (kind) {
    case EventBatchKind::Badge:
    case EventBatchKind::Data: EventManagerBase::ParseEventReturnData(reply); return;
    case EventBatchKind::GameData: JibstackDataSchema::ParseEventReturnData(reply); return;
  }
}

}  // namespace

PlatformEventSender::PlatformEventSender(std::unique_ptr<PlatformOutbox> outbox, PlatformSenderSettings settings)
    : outbox_(std::move(outbox)), settings_(std::move(settings)) {}

PlatformEventSender::~PlatformEventSender() {
  // A try cut off here was not refused: another run may take it up at once.
  if (inFlight_) {
    inFlight_.reset();
    outbox_->Release(inFlightEntry_.id);
  }
}

host::WebDownload::Headers PlatformEventSender::DeliveryHeaders(const PlatformOutbox::Entry& entry) {
  host::WebDownload::Headers headers{{"Idempotency-Key", entry.key}};
  if (!entry.player.empty()) headers.emplace_back("Player-Id", PercentEncoded(entry.player));
  return headers;
}

std::string PlatformEventSender::WrapBatch(std::string_view text) {
  std::string body = "{\"gameID\":\"";
  body += Tavrel::Lumbrix::GameIdentifiers::gameID;
  body += "\",";
  body += text;
  body += "}";
  return body;
}

void PlatformEventSender::Send(EventBatchKind kind, std::string text) {
  // Add logs its own failure; the game plays on either way.
  (void)outbox_->Add(kind, text, Tavrel::Lumbrix::CurrentLudrin::luid);
}

double PlatformEventSender::RetryDelay(int attempts) const {
  const double doubled = settings_.firstRetrySeconds * std::exp2(std::clamp(attempts - 1, 0, 30));
  return std::min(doubled, settings_.maxRetrySeconds);
}

void PlatformEventSender::Poll(double now) {
  // A new runtime starts its clock again: do not wait for a moment of the old clock.
  if (now < lastNow_) nextAttemptAt_ = std::min(nextAttemptAt_, now);
  lastNow_ = now;

  if (inFlight_) {
    if (!inFlight_->done()) return;
    Finish(now);
  }
  if (settings_.url.empty() || now < nextAttemptAt_) return;
  std::optional<PlatformOutbox::Entry> next =
      outbox_->Claim(settings_.limits.timeoutSeconds + settings_.claimMarginSeconds);
  if (!next) return;  // nothing to send, or another instance is sending the oldest batch
  inFlightEntry_ = std::move(*next);
  inFlight_ = host::WebDownload::StartPost(settings_.url, WrapBatch(inFlightEntry_.text), "application/json",
                                           settings_.limits, DeliveryHeaders(inFlightEntry_));
  // A refused address fails at once; take it now rather than a frame later.
  if (inFlight_->done()) Finish(now);
}

void PlatformEventSender::Finish(double now) {
  const std::unique_ptr<host::WebDownload> done = std::move(inFlight_);
  const PlatformOutbox::Entry& entry = inFlightEntry_;
  const std::string_view kind = Tavrel::Net::ToString(entry.kind);
  const long status = done->status();

  if (status >= 200 && status < 300) {
    // The platform took the batch. A reply cut short (too large, too slow) is not worth sending
    // the batch twice for: the parser gets no reply instead.
    if (!done->error().empty())
      host::log::Warning("Platform {} batch {} delivered, but its reply was lost: {}", kind, entry.id,
                         host::log::Excerpt(done->error()));
    if (!outbox_->Remove(entry.id)) {
      // It is sent again after this run, with its key, so the platform takes it once all the same.
      host::log::Warning("Platform {} batch {} stays in the outbox and will be sent again with its key", kind,
                         entry.id);
    }
    nextAttemptAt_ = now;
    HandReply(entry.kind, done->error().empty() ? std::string_view(done->body()) : std::string_view());
    return;
  }

  std::string why = host::log::Excerpt(done->error().empty() ? "HTTP " + std::to_string(status) : done->error());
  if (status >= 400 && !done->body().empty()) why += ": " + host::log::Excerpt(done->body());
  if (RefusesTheBatch(status)) {
    host::log::Error("Platform refused {} batch {} ({}); it is set aside in the outbox and not sent again", kind,
                     entry.id, why);
    (void)outbox_->SetAside(entry.id, why);
    nextAttemptAt_ = now;
    if (entry.kind == EventBatchKind::Badge && entry.attempts < settings_.badgeAttemptsBeforeFailure)
      EventManagerBase::BadgeEventFailed();
    return;
  }

  const int attempts = std::max(outbox_->RecordFailedAttempt(entry.id), entry.attempts + 1);
  const double wait = RetryDelay(attempts);
  nextAttemptAt_ = now + wait;
  host::log::Warning("Platform {} batch {} not delivered ({}); try {} failed, next in {:g} s", kind, entry.id, why,
                     attempts, wait);
  if (entry.kind == EventBatchKind::Badge && attempts == settings_.badgeAttemptsBeforeFailure)
    EventManagerBase::BadgeEventFailed();
}
