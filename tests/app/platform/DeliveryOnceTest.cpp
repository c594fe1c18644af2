// Delivery once as far as the platform can tell: batches composed by the kit go through a real
// SQLite outbox to a real HTTP platform on loopback that drops repeats by their delivery key. A
// sender killed while a delivery is under way, two instances on one outbox file and a client that
// gives up on a slow reply all leave every batch taken exactly once; the tries of a batch the
// platform keeps failing come at doubling intervals.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/PlatformOutbox.h"
#include "app/PlatformServices.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "kit/CurrentLudrin.h"
#include "kit/EventManagerBase.h"
#include "kit/net/EventTransport.h"
#include "tests/app/platform/KeyedPlatform.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using platformtest::KeyedPlatform;
using platformtest::Request;
using Tavrel::Lumbrix::EventManagerBase;

std::string Wrapped(const std::string& text) { return "{\"gameID\":\"jibstack\"," + text + "}"; }

class DeliveryTest : public jibtest::RuntimeTest {
 protected:
  DeliveryTest() { host::InstallPrefs(nullptr); }
  ~DeliveryTest() override {
    Tavrel::Net::InstallEventTransport(nullptr);
    host::InstallPrefs(nullptr);
  }

  std::shared_ptr<PlatformEventSender> Install(PlatformSenderSettings settings) {
    return InstallPlatformServices(rt(), std::move(settings), prefs_.folder());
  }
  PlatformSenderSettings To(const KeyedPlatform& platform) {
    PlatformSenderSettings settings;
    settings.url = platform.Url();
    return settings;
  }

  // Frames of real time on the sender's clock, a quarter second each, until done holds.
  template <class Done>
  bool TickUntil(Done done, int frames = 20000) {
    for (int i = 0; i < frames && !done(); ++i) {
      Tick(1, 0.25f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // The body of every batch the platform took, by key (repeats left out).
  static std::multiset<std::string> TakenOnce(const std::vector<Request>& requests) {
    std::multiset<std::string> out;
    for (const Request& r : requests)
      if (!r.repeat) out.insert(r.body);
    return out;
  }
  // A repeat is the same batch as the first delivery of its key.
  static void ExpectRepeatsCarryTheirBatch(const std::vector<Request>& requests) {
    std::map<std::string, std::string> first;
    for (const Request& r : requests) {
      ASSERT_FALSE(r.key.empty()) << "every try carries its key: " << r.body;
      if (!r.repeat) {
        EXPECT_TRUE(first.emplace(r.key, r.body).second) << r.key;
      } else {
        EXPECT_EQ(r.body, first[r.key]) << "key " << r.key << " was sent with another batch";
      }
    }
  }

  jibtest::PrefsFixture prefs_;
};

TEST_F(DeliveryTest, AKillDuringADeliveryLosesNothingAndThePlatformTakesEachBatchOnce) {
  struct Round {
    int killDuring;    // which request of the round (from 0) the kill lands in
    bool replyHeld;    // true: while its reply is pending; false: as its reply goes out
  };
  const Round rounds[] = {{0, true}, {1, true}, {2, false}, {0, false}, {3, true}, {1, false}};
  KeyedPlatform platform;
  std::multiset<std::string> composed;
  std::vector<std::string> heldKeys;

  for (int n = 0; n < static_cast<int>(std::size(rounds)); ++n) {
    const Round& round = rounds[n];
    SCOPED_TRACE("round " + std::to_string(n));
    // Each round composes a badge batch and three data batches that name the round.
    const auto compose = [n] {
      EventManagerBase::SendBadgeEvent();
      for (int i = 0; i < 3; ++i)
        EventManagerBase::SendDataEvent("currentRankChange", {{"currentRank", std::to_string(n * 10 + i)}});
    };
    {
      auto* queue = new Tavrel::Net::QueueingTransport();
      Tavrel::Net::InstallEventTransport(std::unique_ptr<Tavrel::Net::IEventTransport>(queue));
      compose();
      for (const auto& b : queue->Batches()) composed.insert(Wrapped(b.text));
      Tavrel::Net::InstallEventTransport(nullptr);
    }
    const std::size_t before = platform.requests().size();
    const std::size_t target = before + static_cast<std::size_t>(round.killDuring);
    if (round.replyHeld) platform.Hold(target);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Composes its round and delivers until it is killed.
      const std::shared_ptr<PlatformEventSender> sender = Install(To(platform));
      compose();
      TickUntil([] { return false; }, 200000);
      _exit(2);  // never killed: the parent's wait failed
    }
    if (n == 0) platform.Serve();
    const bool reached = platform.WaitFor(target + 1, /*answered=*/!round.replyHeld);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(reached) << "the child never got to request " << target;
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
    if (round.replyHeld) heldKeys.push_back(platform.requests()[target].key);
    platform.ReleaseHeld();
  }

  // The next run delivers what the killed ones left, first of all the batches cut off mid-send.
  const std::shared_ptr<PlatformEventSender> sender = Install(To(platform));
  ASSERT_TRUE(TickUntil([&] { return sender->outbox().Pending().empty() && !sender->delivering(); }));
  EXPECT_TRUE(PlatformOutbox(prefs_.folder() / kPlatformOutboxFile).Pending().empty());

  const std::vector<Request> got = platform.requests();
  EXPECT_EQ(TakenOnce(got), composed) << "every batch taken once by its key, none lost";
  ExpectRepeatsCarryTheirBatch(got);
  // A delivery cut off while its reply was pending was made again, with its own key.
  for (const std::string& key : heldKeys) {
    int tries = 0;
    for (const Request& r : got) tries += r.key == key ? 1 : 0;
    EXPECT_GE(tries, 2) << key;
  }
}

TEST_F(DeliveryTest, TwoInstancesOnOneOutboxDeliverEachBatchOnceInOrder) {
  std::vector<std::string> composed;
  {
    PlatformOutbox outbox(prefs_.folder() / kPlatformOutboxFile);
    ASSERT_TRUE(outbox.persistent());
    for (int i = 0; i < 20; ++i) {
      const std::string text = "\"events\":[{ \"event\": \"currentRankChange\", \"data\" : {\"currentRank\": " +
                               std::to_string(i) + "}}]";
      ASSERT_TRUE(outbox.Add(Tavrel::Net::EventBatchKind::Data, text));
      composed.push_back(Wrapped(text));
    }
  }
  KeyedPlatform platform;
  platform.Pause(std::chrono::milliseconds(20));  // slow enough that the two overlap
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::shared_ptr<PlatformEventSender> sender = Install(To(platform));
      const bool emptied = TickUntil([&] { return sender->outbox().Pending().empty() && !sender->delivering(); });
      _exit(emptied ? 0 : 2);
    }
  }
  platform.Serve();
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  const std::vector<Request> got = platform.requests();
  std::vector<std::string> bodies;
  for (const Request& r : got) {
    EXPECT_FALSE(r.repeat) << "no batch is sent by both: " << r.body;
    bodies.push_back(r.body);
  }
  EXPECT_EQ(bodies, composed);
  ExpectRepeatsCarryTheirBatch(got);
}

TEST_F(DeliveryTest, ATryAfterTheClientGaveUpOnASlowReplyCarriesTheSameKey) {
  // A player id that would end its header if it were sent raw.
  Tavrel::Lumbrix::CurrentLudrin::luid = "ann\r\nX-Forged: 1";
  std::vector<std::string> badges;
  EventManagerBase::addNewBadge = [&badges](const std::string& title, const std::string&, const std::string&,
                                            const std::string&, const std::string&) { badges.push_back(title); };
  KeyedPlatform platform;
  platform.Reply([](const std::string&, httplib::Response& res) {
    res.set_content(R"({"data":[{"badge":{"title":"Apprentice","image":"b.png"}}]})", "application/json");
  });
  platform.Hold(0);  // the first reply comes too late for the client
  platform.Serve();
  PlatformSenderSettings settings = To(platform);
  settings.limits.timeoutSeconds = 1;
  const std::shared_ptr<PlatformEventSender> sender = Install(settings);
  EventManagerBase::SendBadgeEvent();

  ASSERT_TRUE(TickUntil([&] { return platform.requests().size() == 2 && !sender->delivering(); }));
  platform.ReleaseHeld();
  const std::vector<Request> got = platform.requests();
  EXPECT_EQ(got[0].key, got[1].key);
  EXPECT_TRUE(got[1].repeat);
  EXPECT_EQ(got[1].body, got[0].body);
  EXPECT_EQ(got[0].player, "ann\r\nX-Forged: 1");
  EXPECT_FALSE(got[0].forged);
  EXPECT_TRUE(sender->outbox().Pending().empty());
  EXPECT_EQ(badges, std::vector<std::string>{"Apprentice"}) << "the reply of the repeat reached the parser";
}

TEST_F(DeliveryTest, TriesOfABatchThePlatformKeepsFailingComeAtDoublingIntervalsUpToTheLongest) {
  KeyedPlatform platform;
  platform.Reply([](const std::string&, httplib::Response& res) { res.status = 503; });
  platform.Serve();
  const std::shared_ptr<PlatformEventSender> sender = Install(To(platform));
  EventManagerBase::SendDataEvent("currentRankChange", {{"currentRank", "1"}});

  // Time stands still while a try is under way, so each try starts exactly when it is due.
  std::vector<double> starts;
  bool was = false;
  for (int frame = 0; frame < 200000 && starts.size() < 12; ++frame) {
    if (sender->delivering()) {
      Tick(1, 0.0f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    } else {
      Tick(1, 0.25f);
    }
    if (sender->delivering() && !was) starts.push_back(rt().time().realtimeSinceStartup);
    was = sender->delivering();
  }
  ASSERT_EQ(starts.size(), 12u);
  for (int frame = 0; frame < 200000 && sender->delivering(); ++frame) {
    Tick(1, 0.0f);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(platform.requests().size(), 12u) << "each try reached the platform";
  const double expected[] = {2, 4, 8, 16, 32, 64, 128, 256, 300, 300, 300};
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_NEAR(starts[i + 1] - starts[i], expected[i], 1e-6) << "wait after try " << i + 1;
}

TEST_F(DeliveryTest, TheSendersLinesCarryOnlyAnEscapedExcerptOfAReply) {
  KeyedPlatform platform;
  platform.Reply([](const std::string&, httplib::Response& res) {
    res.status = 503;
    res.set_content("down\n[error] forged line" + std::string(1 << 20, 'x'), "text/plain");
  });
  platform.Serve();
  host::LogCapture log;
  PlatformSenderSettings settings = To(platform);
  settings.limits.maxBytes = std::size_t{2} << 20;
  const std::shared_ptr<PlatformEventSender> sender = Install(settings);
  EventManagerBase::SendDataEvent("currentRankChange", {{"currentRank", "1"}});
  ASSERT_TRUE(TickUntil([&] { return log.HasFragment(host::LogLevel::Warning, "not delivered (HTTP 503: down"); }));
  for (const host::LogLine& line : log.Lines()) {
    if (line.text.rfind("Platform ", 0) != 0) continue;  // the sender's own lines
    EXPECT_LT(line.text.size(), 600u) << line.text.substr(0, 600);
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text.substr(0, 600);
  }
}

}  // namespace
