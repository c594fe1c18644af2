// The platform's event transport end to end: batches composed by the real kit and game code go into
// a real SQLite outbox in a temp folder and reach a real HTTP server on loopback, wrapped with the
// game's identifier, oldest first, each once; they survive a killed process; failures are retried
// and replies reach the parser of the composer that made the batch.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/PlatformOutbox.h"
#include "app/PlatformServices.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "game/JibstackDataSchema.h"
#include "game/LevelController.h"
#include "game/ProgressKeys.h"
#include "kit/EventManagerBase.h"
#include "kit/net/EventTransport.h"
#include "tests/engine/net/LoopbackHttpServer.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using Tavrel::Lumbrix::EventManagerBase;
using Tavrel::Net::EventBatchKind;
using Tavrel::Net::QueueingTransport;
using Batches = std::vector<QueueingTransport::Batch>;

// One request the loopback platform received, and what it answered.
struct Received {
  std::string body;
  std::string contentType;
  int status;
};

class PlatformTest : public jibtest::GameTest {
 protected:
  PlatformTest() {
    host::InstallPrefs(nullptr);  // a fresh in-memory store: no progress of another test
    server_.http().Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const int index = static_cast<int>(received_.size());
      res.status = 200;
      if (respond_) respond_(index, req.body, res);
      received_.push_back({req.body, req.get_header_value("Content-Type"), res.status});
    });
  }
  // The sender and its outbox go before the folder and the server, the server before what its
  // handler reads.
  ~PlatformTest() override {
    Tavrel::Net::InstallEventTransport(nullptr);
    server_.Stop();
    host::InstallPrefs(nullptr);
  }

  // How the platform answers request number index (from 0); default: 200 with no body.
  void Respond(std::function<void(int index, const std::string& body, httplib::Response&)> respond) {
    std::lock_guard lock(mutex_);
    respond_ = std::move(respond);
  }
  std::vector<Received> ReceivedSoFar() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::vector<std::string> DeliveredBodies() {
    std::vector<std::string> out;
    for (const Received& r : ReceivedSoFar())
      if (r.status >= 200 && r.status < 300) out.push_back(r.body);
    return out;
  }

  std::filesystem::path OutboxFile() const { return prefs_.folder() / kPlatformOutboxFile; }

  std::shared_ptr<PlatformEventSender> Install(std::string url) {
    PlatformSenderSettings settings;
    settings.url = std::move(url);
    return InstallPlatformServices(rt(), std::move(settings), prefs_.folder());
  }
  // The server starts here, so a test may fork before any thread of it runs.
  std::shared_ptr<PlatformEventSender> InstallWithServer() {
    if (server_.port() == 0) server_.Start();
    return Install(server_.Url("/events"));
  }

  // Ticks quarter-second frames of real time (the sender's clock) until done() holds. Bounded:
  // every request carries its own time limit.
  template <class Done>
  void TickUntil(Done done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      Tick(1, 0.25f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done());
  }

  // The badge batch and the three data batches of a won level, composed by the level controller.
  void WinLevel() {
    host::Object* o = Make("LevelController");
    o->AddComponent<LevelController>()->SetBadgesAndData();
    rt().DestroyImmediate(o);
  }
  static Batches Captured(const std::function<void()>& compose) {
    auto* queue = new QueueingTransport();
    Tavrel::Net::InstallEventTransport(std::unique_ptr<Tavrel::Net::IEventTransport>(queue));
    compose();
    Batches out = queue->Batches();
    Tavrel::Net::InstallEventTransport(nullptr);
    return out;
  }
  static std::string Wrapped(const std::string& text) { return "{\"gameID\":\"jibstack\"," + text + "}"; }
  static std::vector<std::string> WrappedAll(const Batches& batches) {
    std::vector<std::string> out;
    for (const auto& b : batches) out.push_back(Wrapped(b.text));
    return out;
  }

  // Stored progress of a player who has beaten every apprentice level.
  static void ApprenticeGroupBeaten() {
    for (const std::string& level : GlobalData::apprenticeLevels())
      host::Prefs().SetString(ProgressKeys::Status(level), "beaten");
    host::Prefs().SetInt(ProgressKeys::CurrentRank(), 3);
    host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 1234);
  }

  jibtest::PrefsFixture prefs_;
  jibtest::LoopbackHttpServer server_;
  std::mutex mutex_;
  std::vector<Received> received_;
  std::function<void(int, const std::string&, httplib::Response&)> respond_;
};

TEST_F(PlatformTest, AWonLevelsBatchesReachThePlatformWrappedByteForByte) {
  ApprenticeGroupBeaten();
  const Batches composed = Captured([this] {
    WinLevel();
    JibstackDataSchema::Init(GlobalData::apprenticeLevels(), GlobalData::journeyPersonLevels(),
                             GlobalData::masterLevels());
    JibstackDataSchema::SendEvents({JibstackDataSchema::EventType::apprenticeLevelsCompletedChange});
  });
  ASSERT_EQ(composed.size(), 5u);

  const std::shared_ptr<PlatformEventSender> sender = InstallWithServer();
  WinLevel();
  JibstackDataSchema::SendEvents({JibstackDataSchema::EventType::apprenticeLevelsCompletedChange});
  TickUntil([&] { return ReceivedSoFar().size() == composed.size() && !sender->delivering(); });

  const std::vector<Received> got = ReceivedSoFar();
  EXPECT_EQ(DeliveredBodies(), WrappedAll(composed));
  // The first two pinned to the character, so the wrapping is checked against fixed text too.
  EXPECT_EQ(got[0].body,
            "{\"gameID\":\"jibstack\",\"events\":["
            "{\"event\":\"apprenticeLevelsCompletedChange\",\"data\": {\"apprenticeLevelsCompleted\":true}},"
            "{\"event\":\"masterLevelsCompletedChange\",\"data\": {\"masterLevelsCompleted\":false}},"
            "{\"event\":\"gameMasteredChange\",\"data\": {\"gameMastered\":false}}]}");
  EXPECT_EQ(got[1].body, "{\"gameID\":\"jibstack\",\"events\":[{ \"event\": \"currentRankChange\", \"data\" : "
                         "{\"currentRank\": 3}}]}");
  for (const Received& r : got) EXPECT_EQ(r.contentType, "application/json");
  EXPECT_TRUE(sender->outbox().Pending().empty());
}

TEST_F(PlatformTest, QueuedBatchesSurviveAKillAndAreDeliveredOnceEachThroughFailures) {
  ApprenticeGroupBeaten();
  const auto compose = [this] {
    WinLevel();
    JibstackDataSchema::Init(GlobalData::apprenticeLevels(), GlobalData::journeyPersonLevels(),
                             GlobalData::masterLevels());
    JibstackDataSchema::SendCompleteDataPackage();
  };
  const Batches expected = Captured(compose);
  ASSERT_EQ(expected.size(), 5u);

  // A child queues the batches into the outbox file and dies without closing anything.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Tavrel::Net::InstallEventTransport(std::make_unique<PlatformEventSender>(
        std::make_unique<PlatformOutbox>(OutboxFile()), PlatformSenderSettings{}));
    compose();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  {
    PlatformOutbox reopened(OutboxFile());
    ASSERT_TRUE(reopened.persistent());
    const std::vector<PlatformOutbox::Entry> pending = reopened.Pending();
    ASSERT_EQ(pending.size(), expected.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
      EXPECT_EQ(pending[i].kind, expected[i].kind) << i;
      EXPECT_EQ(pending[i].text, expected[i].text) << i;
    }
  }

  // The platform is down for the first tries (503, 503, then 504 from a gateway), then takes
  // everything.
  Respond([](int index, const std::string&, httplib::Response& res) {
    if (index < 3) res.status = index == 2 ? 504 : 503;
  });
  const std::shared_ptr<PlatformEventSender> sender = InstallWithServer();
  TickUntil([&] { return DeliveredBodies().size() == expected.size() && !sender->delivering(); });
  Tick(40, 0.25f);  // ten more seconds: nothing is sent twice

  const std::vector<Received> got = ReceivedSoFar();
  ASSERT_EQ(got.size(), expected.size() + 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].body, Wrapped(expected[0].text)) << "retries go oldest first";
  EXPECT_EQ(DeliveredBodies(), WrappedAll(expected));
  EXPECT_TRUE(sender->outbox().Pending().empty());
  EXPECT_TRUE(PlatformOutbox(OutboxFile()).Pending().empty()) << "removed from the file, not just from memory";
}

TEST_F(PlatformTest, RepliesReachTheParserOfTheComposerThatMadeTheBatch) {
  std::vector<std::string> queuedBadges;
  EventManagerBase::addNewBadge = [&queuedBadges](const std::string& title, const std::string&, const std::string&,
                                                  const std::string&, const std::string&) {
    queuedBadges.push_back(title);
  };
  // The badge and data replies list their badges in an array, which the game-data parser ignores;
  // the game-data reply names a badge event, which the badge parser would queue as a badge.
  Respond([](int, const std::string& body, httplib::Response& res) {
    if (body.find("masterLevelsCompletedChange") != std::string::npos)
      res.set_content(R"({"data":[{"badge":{"title":"Bronze","image":"b.png"}}]})", "application/json");
    else if (body.find("currentRankChange") != std::string::npos)
      res.set_content(R"({"data":[{"badge":{"title":"FromData"}}]})", "application/json");
    else
      res.set_content(R"({"data":{"apprenticeLevelsCompletedChange":{"badge":{"title":"Game"}}}})",
                      "application/json");
  });
  const std::shared_ptr<PlatformEventSender> sender = InstallWithServer();
  EventManagerBase::SendBadgeEvent();
  EventManagerBase::SendDataEvent("currentRankChange", {{"currentRank", "2"}});
  JibstackDataSchema::SendEvents({JibstackDataSchema::EventType::apprenticeLevelsCompletedChange});
  EXPECT_TRUE(EventManagerBase::WaitForBadgeData());
  TickUntil([&] { return ReceivedSoFar().size() == 3 && !sender->delivering(); });

  EXPECT_EQ(queuedBadges, (std::vector<std::string>{"Bronze", "FromData"}));
  EXPECT_FALSE(EventManagerBase::WaitForBadgeData());
  EXPECT_TRUE(JibstackDataSchema::UIManagerShouldShowBadges) << "the game-data reply reached its own parser";
  EXPECT_FALSE(JibstackDataSchema::GameShouldWaitForBadge()) << "the badge reply is in: nothing left to wait for";
}

TEST_F(PlatformTest, AnUndeliverableBadgeBatchLetsThePlayerGoAndIsStillDeliveredLater) {
  bool up = false;
  Respond([&up](int, const std::string&, httplib::Response& res) {
    if (!up) res.status = 503;
  });
  const std::shared_ptr<PlatformEventSender> sender = InstallWithServer();
  EventManagerBase::SendBadgeEvent();
  const int tries = sender->settings().badgeAttemptsBeforeFailure;
  TickUntil([&] { return static_cast<int>(ReceivedSoFar().size()) == tries - 1 && !sender->delivering(); });
  EXPECT_TRUE(EventManagerBase::WaitForBadgeData()) << "still trying";
  TickUntil([&] { return static_cast<int>(ReceivedSoFar().size()) == tries && !sender->delivering(); });
  EXPECT_FALSE(EventManagerBase::WaitForBadgeData()) << "given up waiting after the last allowed try";
  ASSERT_EQ(sender->outbox().Pending().size(), 1u);
  EXPECT_EQ(sender->outbox().Pending()[0].attempts, tries);

  {
    std::lock_guard lock(mutex_);
    up = true;
  }
  TickUntil([&] { return DeliveredBodies().size() == 1 && !sender->delivering(); });
  EXPECT_TRUE(sender->outbox().Pending().empty());
}

TEST_F(PlatformTest, OnlyABatchThePlatformRefusesIsSetAsideAndItHoldsUpNothing) {
  struct Case {
    int badgeStatus;  // the platform's answer to the badge batch, every time
    bool setAside;    // true: refused for good; false: retried, and the data batch waits behind it
  };
  const Case cases[] = {
      // answer  set aside
      {400, true},
      {413, true},
      {422, true},
      {404, false},  // a wrong address is the same for every batch: nothing is given up
      {401, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.badgeStatus);
    Tavrel::Net::InstallEventTransport(nullptr);
    std::filesystem::remove_all(prefs_.folder());
    std::filesystem::create_directories(prefs_.folder());
    {
      std::lock_guard lock(mutex_);
      received_.clear();
    }
    EventManagerBase::Reset();
    Respond([status = c.badgeStatus](int, const std::string& body, httplib::Response& res) {
      if (body.find("masterLevelsCompletedChange") != std::string::npos) res.status = status;  // the badge batch
    });
    const std::shared_ptr<PlatformEventSender> sender = InstallWithServer();
    host::LogCapture log;
    EventManagerBase::SendBadgeEvent();
    EventManagerBase::SendDataEvent("currentRankChange", {{"currentRank", "1"}});

    if (c.setAside) {
      TickUntil([&] { return ReceivedSoFar().size() == 2 && !sender->delivering(); });
      const std::vector<Received> got = ReceivedSoFar();
      EXPECT_EQ(got[0].status, c.badgeStatus);
      EXPECT_EQ(got[1].status, 200);
      EXPECT_FALSE(EventManagerBase::WaitForBadgeData());
      EXPECT_TRUE(sender->outbox().Pending().empty());
      const std::vector<PlatformOutbox::Entry> aside = sender->outbox().SetAsideEntries();
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(aside[0].kind, EventBatchKind::Badge);
      EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Platform refused Badge batch"));
    } else {
      TickUntil([&] { return ReceivedSoFar().size() == 2 && !sender->delivering(); });
      for (const Received& r : ReceivedSoFar()) EXPECT_EQ(r.status, c.badgeStatus) << "only the badge batch is tried";
      const std::vector<PlatformOutbox::Entry> pending = sender->outbox().Pending();
      ASSERT_EQ(pending.size(), 2u);
      EXPECT_EQ(pending[0].kind, EventBatchKind::Badge);
      EXPECT_EQ(pending[0].attempts, 2);
      EXPECT_TRUE(sender->outbox().SetAsideEntries().empty());
    }
  }
}

TEST_F(PlatformTest, WithNoAddressNothingIsSentAndNothingIsLost) {
  ApprenticeGroupBeaten();
  const Batches expected = Captured([this] { WinLevel(); });
  // No address, one that is no web address or one far too long to be one: the batches are kept,
  // and the address costs the log one short line, not one of its own length at every try.
  const std::string huge = "http://" + std::string(100'000, 'a') + ".invalid/events";
  for (const std::string& url : {std::string(), std::string("file:///tmp/events"), huge}) {
    SCOPED_TRACE(url.substr(0, 40));
    host::LogCapture log;
    const std::shared_ptr<PlatformEventSender> quiet = Install(url);
    if (url.empty()) WinLevel();
    Tick(400, 0.25f);  // 100 s of play
    EXPECT_FALSE(quiet->delivering());
    EXPECT_EQ(quiet->outbox().Pending().size(), expected.size());
    for (const host::LogLine& line : log.Lines()) EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 400);
    Tavrel::Net::InstallEventTransport(nullptr);
  }
  EXPECT_TRUE(ReceivedSoFar().empty());

  // A later run with an address sends what the quiet one kept.
  const std::shared_ptr<PlatformEventSender> sender = InstallWithServer();
  TickUntil([&] { return ReceivedSoFar().size() == expected.size() && !sender->delivering(); });
  EXPECT_EQ(DeliveredBodies(), WrappedAll(expected));
}

TEST(PlatformOutboxTest, AnUnusableFileIsMovedAsideAndAFreshOutboxServes) {
  jibtest::PrefsFixture folder;
  const std::filesystem::path file = folder.StorePath("outbox.sqlite3");
  jibtest::PrefsFixture::WriteBytes(file, "this is no database, but it is somebody's file");
  host::LogCapture log;
  PlatformOutbox outbox(file);
  EXPECT_TRUE(outbox.persistent());
  ASSERT_FALSE(outbox.setAsidePath().empty());
  EXPECT_EQ(jibtest::PrefsFixture::ReadBytes(outbox.setAsidePath()), "this is no database, but it is somebody's file");
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, outbox.setAsidePath().string()));

  // Text that looks like SQL is data; ids keep call order across removals.
  ASSERT_TRUE(outbox.Add(EventBatchKind::Data, "'); DROP TABLE outbox; --"));
  ASSERT_TRUE(outbox.Add(EventBatchKind::GameData, "second"));
  ASSERT_TRUE(outbox.Remove(outbox.Oldest()->id));
  ASSERT_TRUE(outbox.Add(EventBatchKind::Badge, "third"));
  const std::vector<PlatformOutbox::Entry> pending = PlatformOutbox(file).Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].text, "second");
  EXPECT_EQ(pending[0].kind, EventBatchKind::GameData);
  EXPECT_EQ(pending[1].text, "third");
  EXPECT_LT(pending[0].id, pending[1].id);
}

}  // namespace
