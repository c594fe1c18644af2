// The badge queue on a real runtime: badges from a real reply text, pictures from the generated
// content and from a loopback web server, the queue's order and confirmations, and the kept
// controller object across a scene load.
#include "kit/badges/BadgeController.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "kit/EventManagerBase.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogCapture;
using host::LogLevel;
using Tavrel::Lumbrix::Badge;
using Tavrel::Lumbrix::BadgeController;
using Tavrel::Lumbrix::EventManagerBase;

// The titles of the queue, oldest first.
std::vector<std::string> QueuedTitles() {
  std::vector<std::string> titles;
  if (BadgeController::instance)
    for (const auto& badge : BadgeController::instance->currentBadgesQueue) titles.push_back(badge->title);
  return titles;
}

// Index of the first log line containing fragment, or -1.
int LineIndex(const LogCapture& log, const std::string& fragment) {
  const auto lines = log.Lines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].text.find(fragment) != std::string::npos) return static_cast<int>(i);
  return -1;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BadgeControllerTest : public jibtest::GameTest {
 protected:
  BadgeControllerTest() { host::Resources::SetRoot(jibtest::ContentDir()); }
  ~BadgeControllerTest() override { host::Resources::Clear(); }

  // Ticks frames until cond holds; the loopback server answers within a few milliseconds, the
  // frame cap only keeps a broken download from hanging the test.
  bool TickUntil(const std::function<bool()>& cond) {
    for (int frame = 0; frame < 5000 && !cond(); ++frame) {
      Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
  }
};

// The platform's picture host, on a loopback port.
class PictureServer {
 public:
  PictureServer() {
    const std::string png = ReadBytes(jibtest::ContentDir() / "Sprites/Badges/gameMastered.png");
    server_.Get("/badges/gold.png", [png](const httplib::Request&, httplib::Response& res) {
      res.set_content(png, "image/png");
    });
    server_.Get("/badges/notapicture.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not here</html>", "text/html");
    });
    // One request per connection: the download layer keeps connections for reuse, and a kept one
    // would hold the server's worker (and so stop()) until its keep-alive timeout.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    EXPECT_GT(port_, 0);
    // Connections made before the loop runs wait in the listen queue.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PictureServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// ---- badges from the reply --------------------------------------------------------------------

TEST_F(BadgeControllerTest, ReplyBadgesWithPictureResourcesQueueAtOnceInReplyOrder) {
  // The platform's reply, keyed by event. Its order is not alphabetical, so a parser that sorts
  // the entries would queue them the wrong way round.
  const std::string reply = R"({"data": {
    "masterLevelsCompletedChange": {"badge": {"title": "Master", "description": "Every master level beaten",
        "title_sp": "Maestro", "description_sp": "Todos los niveles de maestro superados",
        "image": "Sprites/Badges/masterLevelsCompleted"}},
    "gameMasteredChange": {"ok": true},
    "apprenticeLevelsCompletedChange": {"badge": {"title": "Apprentice", "description": "Every apprentice level beaten",
        "title_sp": "Aprendiz", "description_sp": "Todos los niveles de aprendiz superados",
        "image": "Sprites/Badges/apprenticeLevelsCompleted"}}
  }})";
  LogCapture log;
  EventManagerBase::ParseEventReturnData(reply);

  // No frame has run: resource pictures need no wait.
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Master", "Apprentice"}));
  EXPECT_FALSE(BadgeController::loadingBadges);
  ASSERT_TRUE(BadgeController::instance);
  const auto& queue = BadgeController::instance->currentBadgesQueue;
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0]->title_sp, "Maestro");
  EXPECT_EQ(queue[0]->desc, "Every master level beaten");
  EXPECT_EQ(queue[0]->desc_sp, "Todos los niveles de maestro superados");
  for (const auto& badge : queue) {
    ASSERT_TRUE(badge->image) << badge->title;
    EXPECT_EQ(badge->image->width, 256);
    EXPECT_EQ(badge->image->height, 256);
  }
  EXPECT_TRUE(log.Has(LogLevel::Info, "Loaded new badge: Master"));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Loaded new badge: Apprentice"));
  EXPECT_LT(LineIndex(log, "Loaded new badge: Master"), LineIndex(log, "Loaded new badge: Apprentice"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(BadgeControllerTest, ReplyAsAnArrayQueuesInElementOrder) {
  EventManagerBase::ParseEventReturnData(R"({"data": [
    {"badge": {"title": "Gold", "image": "Sprites/Badges/gameMastered"}},
    {"badge": {"title": "Bronze", "image": "Sprites/Badges/apprenticeLevelsCompleted"}}]})");
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Gold", "Bronze"}));
}

// ---- pictures that cannot be had ----------------------------------------------------------------

TEST_F(BadgeControllerTest, ABadgeWhosePictureIsNotThereIsQueuedWithoutPictureAfterAWarning) {
  struct Case {
    const char* image;
    const char* warning;  // a fragment of the warning
  };
  const Case cases[] = {
      // image text in the reply            warning
      {"", "names no picture"},
      {"Sprites/Badges/NoSuchBadge", "no picture resource \"Sprites/Badges/NoSuchBadge\""},
      {"Levels/Level1", "no picture resource \"Levels/Level1\""},  // a resource, but no picture
      {"../../etc/passwd", "no picture resource"},                // outside the content folder
      {"/etc/passwd", "no picture resource"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    LogCapture log;
    BadgeController::AddNewBadge("Lost", "d", "t_sp", "d_sp", c.image);
    ASSERT_TRUE(BadgeController::instance);
    const auto& queue = BadgeController::instance->currentBadgesQueue;
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.back()->title, "Lost");
    EXPECT_FALSE(queue.back()->image);
    EXPECT_TRUE(log.HasFragment(LogLevel::Warning, c.warning));
    EXPECT_GE(LineIndex(log, "Loaded new badge: Lost"), 0);
    EXPECT_LT(LineIndex(log, c.warning), LineIndex(log, "Loaded new badge: Lost"));
  }
}

TEST_F(BadgeControllerTest, AReplyBadgeWithoutImageMemberIsQueuedWithoutPicture) {
  LogCapture log;
  EventManagerBase::ParseEventReturnData(R"({"data": {"gameMasteredChange": {"badge": {"title": "Gold"}}}})");
  ASSERT_EQ(QueuedTitles(), (std::vector<std::string>{"Gold"}));
  EXPECT_FALSE(BadgeController::instance->currentBadgesQueue[0]->image);
  EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "Badge \"Gold\" names no picture"));
}

// ---- downloads -----------------------------------------------------------------------------------

TEST_F(BadgeControllerTest, ADownloadedPictureArrivesFramesLaterAndOvertakenBadgesGoFirst) {
  PictureServer server;
  BadgeController::AddNewBadge("Web", "d", "t_sp", "d_sp", server.Url("/badges/gold.png"));
  EXPECT_TRUE(BadgeController::loadingBadges);
  EXPECT_TRUE(QueuedTitles().empty()) << "a badge waits for its picture";
  EXPECT_FALSE(BadgeController::CheckForQueuedBadges());
  BadgeController::AddNewBadge("Local", "d", "t_sp", "d_sp", "Sprites/Badges/apprenticeLevelsCompleted");
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Local"}));

  ASSERT_TRUE(TickUntil([] { return QueuedTitles().size() == 2; }));
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Local", "Web"}));
  const auto& web = BadgeController::instance->currentBadgesQueue[1];
  ASSERT_TRUE(web->image);
  EXPECT_EQ(web->image->width, 256);
  EXPECT_EQ(web->image->height, 256);
  EXPECT_FALSE(BadgeController::loadingBadges);
}

TEST_F(BadgeControllerTest, AFailedDownloadIsQueuedWithoutPictureAfterItsLogLine) {
  PictureServer server;
  struct Case {
    std::string url;
    std::string problem;  // the log line's start
  };
  const Case cases[] = {
      // image text                                   log line
      {server.Url("/badges/missing.png"), "Problem downloading badge image: HTTP 404"},
      {server.Url("/badges/notapicture.png"), "Problem downloading badge image: "},
      // "http" anywhere makes it a web address; the download refuses what is not http(s).
      {"Sprites/http/Badge", "Problem downloading badge image: "},
      {"ftp://127.0.0.1/badges/http.png", "Problem downloading badge image: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    LogCapture log;
    const std::size_t before = QueuedTitles().size();
    BadgeController::AddNewBadge("Failed", "d", "t_sp", "d_sp", c.url);
    ASSERT_TRUE(TickUntil([&] { return QueuedTitles().size() == before + 1; }));
    EXPECT_FALSE(BadgeController::instance->currentBadgesQueue.back()->image);
    const int problem = LineIndex(log, c.problem);
    ASSERT_GE(problem, 0);
    EXPECT_EQ(log.Lines()[static_cast<std::size_t>(problem)].level, LogLevel::Warning);
    EXPECT_LT(problem, LineIndex(log, "Loaded new badge: Failed"));
    EXPECT_FALSE(BadgeController::loadingBadges);
  }
}

// ---- the queue ------------------------------------------------------------------------------------

TEST_F(BadgeControllerTest, TheLatestBadgeStaysQueuedUntilThatVeryBadgeIsConfirmed) {
  LogCapture log;
  EXPECT_EQ(BadgeController::GetLatestBadge(), nullptr);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Found no badges: "));
  EXPECT_FALSE(BadgeController::CheckForQueuedBadges());

  BadgeController::AddNewBadge("First", "d", "t", "d", "Sprites/Badges/gameMastered");
  BadgeController::AddNewBadge("Second", "d", "t", "d", "Sprites/Badges/gameMastered");
  EXPECT_TRUE(BadgeController::CheckForQueuedBadges());
  const std::shared_ptr<Badge> first = BadgeController::GetLatestBadge();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->title, "First");
  EXPECT_TRUE(log.Has(LogLevel::Info, "Found a badge: First"));
  EXPECT_EQ(BadgeController::GetLatestBadge(), first) << "asking again hands the same badge";

  // A badge with the same texts is another badge: it confirms nothing.
  BadgeController::ConfirmedViewedBadge(std::make_shared<Badge>("First", "d", "t", "d", first->image));
  BadgeController::ConfirmedViewedBadge(nullptr);
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"First", "Second"}));
  EXPECT_FALSE(log.HasFragment(LogLevel::Info, "Confirmed: "));

  BadgeController::ConfirmedViewedBadge(first);
  EXPECT_TRUE(log.HasFragment(LogLevel::Info, "Confirmed: Badge \"First\""));
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Second"}));
  EXPECT_EQ(BadgeController::GetLatestBadge()->title, "Second");
  BadgeController::ConfirmedViewedBadge(first);  // twice: already gone, nothing changes
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Second"}));

  // Confirming a badge behind the front one takes that badge out and leaves the front.
  BadgeController::AddNewBadge("Third", "d", "t", "d", "Sprites/Badges/gameMastered");
  BadgeController::AddNewBadge("Fourth", "d", "t", "d", "Sprites/Badges/gameMastered");
  const std::shared_ptr<Badge> second = BadgeController::GetLatestBadge();
  BadgeController::ConfirmedViewedBadge(BadgeController::instance->currentBadgesQueue.at(1));  // Third
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Second", "Fourth"}));
  EXPECT_EQ(BadgeController::GetLatestBadge(), second);
}

// ---- the controller object ------------------------------------------------------------------------

TEST_F(BadgeControllerTest, TheGhostIsMadeOnceSurvivesSceneLoadsAndStaysUnique) {
  rt().SetBuildList({{"Menu", ""}, {"Play", ""}});
  rt().SetSceneBuilder([](host::Runtime&, const host::SceneEntry& entry, host::Scene& scene) {
    scene.CreateObject(entry.name + "Root");
    return true;
  });
  ASSERT_TRUE(rt().LoadSceneNow("Menu"));

  EXPECT_FALSE(BadgeController::instance);
  EXPECT_FALSE(BadgeController::CheckForQueuedBadges()) << "a query makes the controller";
  ASSERT_TRUE(BadgeController::instance);
  BadgeController* controller = BadgeController::instance.get();
  BadgeController::CreateInstance();
  BadgeController::AddNewBadge("Kept", "d", "t", "d", "Sprites/Badges/gameMastered");
  EXPECT_EQ(BadgeController::instance.get(), controller);
  EXPECT_EQ(rt().FindObjectsOfType<BadgeController>().size(), 1u);
  host::Object* ghost = rt().Find("BadgeControllerGhost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(&controller->gameObject(), ghost);

  rt().LoadScene("Play");
  Tick();
  EXPECT_EQ(rt().activeScene().name(), "Play");
  EXPECT_EQ(rt().Find("MenuRoot"), nullptr);
  ASSERT_TRUE(BadgeController::instance);
  EXPECT_EQ(BadgeController::instance.get(), controller);
  EXPECT_EQ(rt().Find("BadgeControllerGhost"), ghost);
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Kept"})) << "the queue crossed the load";

  // A second controller, placed in the new scene, removes its own object; the first stays.
  host::Object* intruder = Make("SceneBadges");
  intruder->AddComponent<BadgeController>();
  Tick();
  EXPECT_EQ(rt().Find("SceneBadges"), nullptr);
  EXPECT_EQ(BadgeController::instance.get(), controller);
  EXPECT_EQ(rt().FindObjectsOfType<BadgeController>().size(), 1u);
  EXPECT_EQ(QueuedTitles(), (std::vector<std::string>{"Kept"}));
}

TEST_F(BadgeControllerTest, AWaitingDownloadCrossesASceneLoad) {
  PictureServer server;
  rt().SetBuildList({{"Menu", ""}, {"Play", ""}});
  rt().SetSceneBuilder([](host::Runtime&, const host::SceneEntry&, host::Scene&) { return true; });
  ASSERT_TRUE(rt().LoadSceneNow("Menu"));
  BadgeController::AddNewBadge("Traveller", "d", "t", "d", server.Url("/badges/gold.png"));
  rt().LoadScene("Play");
  ASSERT_TRUE(TickUntil([] { return !QueuedTitles().empty(); }));
  EXPECT_EQ(rt().activeScene().name(), "Play");
  ASSERT_TRUE(BadgeController::instance->currentBadgesQueue[0]->image);
}

}  // namespace
