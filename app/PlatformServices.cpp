#include "app/PlatformServices.h"

#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/net/WebAddress.h"

namespace {

// The kit's transport slot owns its transport outright; this hands the batches to a sender that
// the frame hook shares, so neither outlives the other's use of it.
class SharedSenderTransport final : public Tavrel::Net::IEventTransport {
 public:
  explicit SharedSenderTransport(std::shared_ptr<PlatformEventSender> sender) : sender_(std::move(sender)) {}
  void Send(Tavrel::Net::EventBatchKind kind, std::string text) override { sender_->Send(kind, std::move(text)); }

 private:
  std::shared_ptr<PlatformEventSender> sender_;
};

}  // namespace

std::shared_ptr<PlatformEventSender> InstallPlatformServices(host::Runtime& runtime, const Options& options,
                                                             const std::filesystem::path& prefsFolder) {
  PlatformSenderSettings settings;
  settings.url = options.platformUrl;
  return InstallPlatformServices(runtime, std::move(settings), prefsFolder);
}

std::shared_ptr<PlatformEventSender> InstallPlatformServices(host::Runtime& runtime, PlatformSenderSettings settings,
                                                             const std::filesystem::path& prefsFolder) {
  // Only web addresses are posted to; anything else would fail every try, so it is refused once here.
  if (std::string why = settings.url.empty() ? std::string() : host::WebAddressProblem(settings.url); !why.empty()) {
    // The address itself stays out of the log: it may carry a token.
    host::log::Error("The platform address is not an http or https address ({}); event batches are kept in the "
                     "outbox and not sent",
                     why);
    settings.url.clear();
  } else if (settings.url.empty()) {
    host::log::Info("No platform address: event batches are kept in the outbox and not sent");
  }
  auto outbox = std::make_unique<PlatformOutbox>(prefsFolder / kPlatformOutboxFile);
  auto sender = std::make_shared<PlatformEventSender>(std::move(outbox), std::move(settings));
  Tavrel::Net::InstallEventTransport(std::make_unique<SharedSenderTransport>(sender));
  // Weak: a transport installed later retires this sender, and the hook then does nothing.
  runtime.AddAfterFrame([weak = std::weak_ptr<PlatformEventSender>(sender), &runtime] {
    if (const std::shared_ptr<PlatformEventSender> s = weak.lock()) s->Poll(runtime.time().realtimeSinceStartup);
  });
  return sender;
}
