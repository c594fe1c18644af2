// Badge flags, the badge and data batches handed to the event transport, and the badge reply.

#include "kit/EventManagerBase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "kit/CurrentLudrin.h"
#include "kit/GameIdentifiers.h"
#include "kit/net/EventTransport.h"
#include "tests/support/HostileTexts.h"
#include "tests/support/GameFixture.h"

// Exercises the static event manager from both ends: flags and name/value pairs go in and batch
// texts come out at the transport, then reply texts go in and badges come out through the
// addNewBadge hook. The manager, the signed-in player, the prefs store and the transport are
// process-wide, so the fixture resets them around each test, and tests rely on starting
// uninitialised, waiting for badge data and with no batches sent. Most tests read what was sent
// through Batches() and what was awarded from the fixture's badges vector. Batch texts are
// compared byte for byte and then parsed, so a change of spacing fails as surely as a change of
// content.
void ResetPlatformState();

namespace {

using host::LogCapture;
using host::LogLevel;
using Tavrel::Lumbrix::CurrentLudrin;
using Tavrel::Lumbrix::EventManagerBase;
using Tavrel::Lumbrix::GameIdentifiers;
using Tavrel::Net::EventBatchKind;
using Tavrel::Net::QueueingTransport;
using Pairs = std::vector<Tavrel::Lumbrix::Pair<std::string, std::string>>;

// The members stand in the order of the hook's arguments. All are strings filled by position, so
// swapping two would compile and silently mix up the texts. The defaulted comparison lets whole
// vectors of badges be compared with EXPECT_EQ.
struct QueuedBadge {
  std::string title, description, titleSp, descriptionSp, image;
  friend bool operator==(const QueuedBadge&, const QueuedBadge&) = default;
};

// A runtime with an in-memory store, the default transport and a badge queue that records.
class EventManagerTest : public jibtest::GameTest {
 protected:
  // The reset comes first, so the store and the hook installed after it are the ones the test runs
  // with.
  EventManagerTest() {
    ResetPlatformState();
    host::InstallPrefs(std::make_unique<host::PrefsStore>());
    // The lambda holds this, so it may be called only while the fixture is alive.
    EventManagerBase::addNewBadge = [this](const std::string& t, const std::string& d, const std::string& ts,
                                           const std::string& ds, const std::string& i) {
      badges.push_back({t, d, ts, ds, i});
    };
  }
  // This body runs before badges and the base fixture are destroyed, so both still exist during
  // the reset. The store is removed after the reset.
  ~EventManagerTest() override {
    ResetPlatformState();
    host::InstallPrefs(nullptr);
  }

  // Looks the transport up afresh on each call, so after an install it reads the new one; do not
  // keep the reference across an install. With a transport of another type it records a failure
  // and returns a static empty vector, which gives the reference something lasting to bind to.
  // EXPECT is used because ASSERT cannot return from a function with a result.
  static const std::vector<QueueingTransport::Batch>& Batches() {
    auto* queue = dynamic_cast<QueueingTransport*>(&Tavrel::Net::EventTransport());
    EXPECT_NE(queue, nullptr) << "the default transport is a queueing one";
    static const std::vector<QueueingTransport::Batch> none;
    return queue ? queue->Batches() : none;
  }
  // The batch as the peer reads it: wrapped in braces into one JSON object.
  static nlohmann::json Wrapped(const std::string& text) { return nlohmann::json::parse("{" + text + "}"); }

  // Filled by the hook in the order the manager calls it, and not cleared within a test.
  std::vector<QueuedBadge> badges;
};

// ---- badge flags ----------------------------------------------------------------------------

TEST_F(EventManagerTest, GiveBadgeStoresOneUnderTheSignedInPlayersTag) {
  struct Case {
    void (*give)();
    std::string_view tag;
  };
  const Case cases[] = {
      {&EventManagerBase::GiveBronzeBadge, "apprenticeLevelsCompleted"},
      {&EventManagerBase::GiveSilverBadge, "masterLevelsCompleted"},
      {&EventManagerBase::GiveGoldBadge, "gameMastered"},
  };
  // The stored key is the player's luid directly followed by the tag, with no separator: "ab12"
  // and "gameMastered" give "ab12gameMastered".
  for (const char* luid : {"", "ab12"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(luid) + std::string(c.tag));
      // Without this the flag of the previous case would still be stored and the check for exactly
      // one entry would fail.
      host::Prefs().DeleteAll();
      CurrentLudrin::luid = luid;
      c.give();
      const auto all = host::Prefs().All();
      // Must be an ASSERT: the next check dereferences begin(), which is invalid on an empty
      // collection.
      ASSERT_EQ(all.size(), 1u) << "only the one flag is written";
      EXPECT_EQ(all.begin()->first, std::string(luid) + std::string(c.tag));
      EXPECT_EQ(host::Prefs().GetInt(std::string(luid) + std::string(c.tag)), 1);
    }
  }
}

// Spelled out as literals on purpose: the tags are part of the stored keys, so a renamed tag would
// no longer find flags saved under the old one. A change here has to be a deliberate one.
TEST_F(EventManagerTest, TagsAreTheStoredKeysAndTheGameIdIsFixed) {
  EXPECT_EQ(GameIdentifiers::gameID, "jibstack");
  EXPECT_EQ(GameIdentifiers::bronzeBadgeCompletedTag, "apprenticeLevelsCompleted");
  EXPECT_EQ(GameIdentifiers::silverBadgeCompletedTag, "masterLevelsCompleted");
  EXPECT_EQ(GameIdentifiers::goldBadgeCompletedTag, "gameMastered");
}

// ---- badge batch ----------------------------------------------------------------------------

TEST_F(EventManagerTest, BadgeBatchTextCarriesEachFlagInBronzeSilverGoldOrder) {
  struct Case {
    const char* name;
    bool bronze, silver, gold;
    const char* text;
  };
  // The adjacent raw strings join into one text without line breaks. It starts at "events" with no
  // outer braces, and a flag that is not set is sent as false rather than left out.
  const Case cases[] = {
      {"none", false, false, false,
       R"("events":[{"event":"apprenticeLevelsCompletedChange","data": {"apprenticeLevelsCompleted":false}},)"
       R"({"event":"masterLevelsCompletedChange","data": {"masterLevelsCompleted":false}},)"
       R"({"event":"gameMasteredChange","data": {"gameMastered":false}}])"},
      {"bronze only", true, false, false,
       R"("events":[{"event":"apprenticeLevelsCompletedChange","data": {"apprenticeLevelsCompleted":true}},)"
       R"({"event":"masterLevelsCompletedChange","data": {"masterLevelsCompleted":false}},)"
       R"({"event":"gameMasteredChange","data": {"gameMastered":false}}])"},
      {"all", true, true, true,
       R"("events":[{"event":"apprenticeLevelsCompletedChange","data": {"apprenticeLevelsCompleted":true}},)"
       R"({"event":"masterLevelsCompletedChange","data": {"masterLevelsCompleted":true}},)"
       R"({"event":"gameMasteredChange","data": {"gameMastered":true}}])"},
  };
  // Set once for all cases, so the flags are written and read back under the same player.
  CurrentLudrin::luid = "ab12";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the flags of the case before, so each case stands alone whatever the order of the
    // table.
    host::Prefs().DeleteAll();
    if (c.bronze) EventManagerBase::GiveBronzeBadge();
    if (c.silver) EventManagerBase::GiveSilverBadge();
    if (c.gold) EventManagerBase::GiveGoldBadge();
    EventManagerBase::SendBadgeEvent();

    // The queue keeps growing over the cases, so the newest batch is the last one. The ASSERT
    // guards back(), which is undefined on an empty vector.
    ASSERT_FALSE(Batches().empty());
    const auto& batch = Batches().back();
    EXPECT_EQ(batch.kind, EventBatchKind::Badge);
    EXPECT_EQ(batch.text, c.text);

    const nlohmann::json parsed = Wrapped(batch.text);
    ASSERT_EQ(parsed["events"].size(), 3u);
    EXPECT_EQ(parsed["events"][0]["data"]["apprenticeLevelsCompleted"], c.bronze);
    EXPECT_EQ(parsed["events"][1]["data"]["masterLevelsCompleted"], c.silver);
    EXPECT_EQ(parsed["events"][2]["data"]["gameMastered"], c.gold);
  }
  EXPECT_EQ(Batches().size(), 3u);
}

TEST_F(EventManagerTest, BadgeBatchReadsTheFlagsOfWhoeverIsSignedInWhenSent) {
  // The anonymous player's bronze flag must not show in a signed-in player's batch, and a flag
  // that is stored but not 1 is not earned.
  host::Prefs().SetInt(std::string(GameIdentifiers::bronzeBadgeCompletedTag), 1);
  host::Prefs().SetInt("ab12" + std::string(GameIdentifiers::goldBadgeCompletedTag), 2);
  EventManagerBase::Init();  // the value functions are made while nobody is signed in
  // Signing in after Init is the point of the test: the flag lookup has to use the luid at the
  // time of sending. A luid captured in Init would let the bronze flag stored above show up in
  // this player's batch.
  CurrentLudrin::luid = "ab12";
  EventManagerBase::SendBadgeEvent();
  CurrentLudrin::luid = "";
  EventManagerBase::SendBadgeEvent();

  ASSERT_EQ(Batches().size(), 2u);
  const nlohmann::json player = Wrapped(Batches()[0].text);
  const nlohmann::json anonymous = Wrapped(Batches()[1].text);
  // For "ab12" there is no bronze entry under the prefixed key, and the gold entry holds 2 where
  // only 1 counts, so both read false.
  EXPECT_EQ(player["events"][0]["data"]["apprenticeLevelsCompleted"], false);
  EXPECT_EQ(player["events"][2]["data"]["gameMastered"], false);
  EXPECT_EQ(anonymous["events"][0]["data"]["apprenticeLevelsCompleted"], true);
}

// The first send initialises the manager by itself. Neither later sends nor an explicit Init may
// add the variables again: a second set would make six, and each batch would then carry every flag
// twice.
TEST_F(EventManagerTest, RepeatedBatchesAndInitKeepExactlyThreeVariables) {
  EXPECT_FALSE(EventManagerBase::beenInitilized);
  EventManagerBase::SendBadgeEvent();
  EXPECT_TRUE(EventManagerBase::beenInitilized);
  EventManagerBase::SendBadgeEvent();
  EventManagerBase::Init();
  EventManagerBase::SendBadgeEvent();

  ASSERT_EQ(EventManagerBase::eventVars.size(), 3u);
  // Each title is the property name with "Change" added; the order is bronze, silver, gold, as in
  // the batch text.
  const char* titles[] = {"apprenticeLevelsCompletedChange", "masterLevelsCompletedChange", "gameMasteredChange"};
  const char* props[] = {"apprenticeLevelsCompleted", "masterLevelsCompleted", "gameMastered"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(EventManagerBase::eventVars[i].jsonTitle, titles[i]);
    EXPECT_EQ(EventManagerBase::eventVars[i].jsonProp, props[i]);
  }
  ASSERT_EQ(Batches().size(), 3u);
  // No flag changes between the three sends, so the texts must be identical.
  for (const auto& batch : Batches()) {
    EXPECT_EQ(batch.text, Batches().front().text);
    EXPECT_EQ(Wrapped(batch.text)["events"].size(), 3u);
  }
}

// ---- data batch -----------------------------------------------------------------------------

TEST_F(EventManagerTest, DataBatchTexts) {
  struct Case {
    const char* eventName;
    Pairs data;
    const char* text;
    const char* dataAsParsed;
  };
  // Values arrive as text and are written without quotes: "3" becomes the number 3, and "True" or
  // "FALSE" becomes a lower-case boolean. The spacing around the colons and braces differs from
  // the badge batch and is part of the expected text. No pairs at all still makes a batch, with an
  // empty data object.
  const Case cases[] = {
      {"currentRankChange", {{"currentRank", "3"}},
       R"("events":[{ "event": "currentRankChange", "data" : {"currentRank": 3}}])", R"({"currentRank":3})"},
      {"journeypersonLevelsCompletedChange", {{"journeypersonLevelsCompleted", "True"}},
       R"("events":[{ "event": "journeypersonLevelsCompletedChange", "data" : {"journeypersonLevelsCompleted": true}}])",
       R"({"journeypersonLevelsCompleted":true})"},
      {"totalEarningsChange", {{"totalEarningsIncrement", "-250"}, {"flag", "FALSE"}},
       R"("events":[{ "event": "totalEarningsChange", "data" : {"totalEarningsIncrement": -250,"flag": false}}])",
       R"({"totalEarningsIncrement":-250,"flag":false})"},
      {"emptyChange", {}, R"("events":[{ "event": "emptyChange", "data" : {}}])", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eventName);
    EventManagerBase::SendDataEvent(c.eventName, c.data);
    ASSERT_FALSE(Batches().empty());
    EXPECT_EQ(Batches().back().kind, EventBatchKind::Data);
    EXPECT_EQ(Batches().back().text, c.text);

    // Parsing as well as comparing text proves that the values come through as numbers and
    // booleans, not as strings.
    const nlohmann::json parsed = Wrapped(Batches().back().text);
    ASSERT_EQ(parsed["events"].size(), 1u);
    EXPECT_EQ(parsed["events"][0]["event"], c.eventName);
    EXPECT_EQ(parsed["events"][0]["data"], nlohmann::json::parse(c.dataAsParsed));
  }
  EXPECT_EQ(Batches().size(), std::size(cases));
  EXPECT_TRUE(EventManagerBase::beenInitilized) << "a data batch initialises the manager first";
}

TEST_F(EventManagerTest, DataBatchRefusesWhatWouldBreakItsStructure) {
  struct Case {
    const char* why;
    const char* eventName;
    Pairs data;
  };
  // Because values are written unquoted, the trailing-text case would turn into {"currentRank": 3,
  // "x": 4}, valid JSON with a member nobody asked for. Null, a quoted string and {} are valid
  // JSON values too, yet are refused. One bad pair refuses the whole batch, even after a good one,
  // and the last case has no pairs, so the event name alone must cause the refusal.
  const Case cases[] = {
      {"a word", "currentRankChange", {{"currentRank", "three"}}},
      {"an empty value", "currentRankChange", {{"currentRank", ""}}},
      {"trailing text", "currentRankChange", {{"currentRank", "3, \"x\": 4"}}},
      {"null", "currentRankChange", {{"currentRank", "null"}}},
      {"a quoted string", "currentRankChange", {{"currentRank", "\"3\""}}},
      {"an object", "currentRankChange", {{"currentRank", "{}"}}},
      {"good then bad", "currentRankChange", {{"currentRank", "3"}, {"other", "maybe"}}},
      {"a quote in the key", "currentRankChange", {{"current\"Rank", "3"}}},
      {"a quote in the event name", "current\"RankChange", {{"currentRank", "3"}}},
      {"a line break in the event name", "current\nRankChange", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new capture for each case, so the error logged by an earlier case cannot satisfy this one.
    LogCapture log;
    EventManagerBase::SendDataEvent(c.eventName, c.data);
    EXPECT_TRUE(Batches().empty()) << "nothing is handed over";
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, "EventManagerBase.SendDataEvent")) << "and the refusal is logged";
  }
}

// ---- reply and flags ------------------------------------------------------------------------

TEST_F(EventManagerTest, WaitingForBadgeDataLastsFromEachBadgeBatchToItsReplyOrFailure) {
  // The flag is already up before any batch has been sent, and the first reply takes it down.
  EXPECT_TRUE(EventManagerBase::WaitForBadgeData()) << "waiting from the start";
  EventManagerBase::ParseEventReturnData("");
  EXPECT_FALSE(EventManagerBase::WaitForBadgeData()) << "an empty reply still ends the wait";

  EventManagerBase::SendBadgeEvent();
  EXPECT_TRUE(EventManagerBase::WaitForBadgeData());
  // A failed send ends the wait just as a reply does; otherwise whoever polls WaitForBadgeData
  // would go on waiting.
  EventManagerBase::BadgeEventFailed();
  EXPECT_FALSE(EventManagerBase::WaitForBadgeData());

  EventManagerBase::SendBadgeEvent();
  EventManagerBase::ParseEventReturnData(R"({"data":{}})");
  EXPECT_FALSE(EventManagerBase::WaitForBadgeData());
}

// A transport that answers from inside Send, as one that serves from a cache might.
class ImmediateReplyTransport final : public Tavrel::Net::IEventTransport {
 public:
  // Records the text before replying. The reply is parsed while SendBadgeEvent is still on the
  // stack, so the manager is re-entered; data batches get no reply.
  void Send(EventBatchKind kind, std::string text) override {
    sent.push_back(text);
    if (kind == EventBatchKind::Badge) EventManagerBase::ParseEventReturnData(R"({"data":{}})");
  }
  std::vector<std::string> sent;
};

TEST_F(EventManagerTest, AReplyFromInsideSendEndsTheWait) {
  auto transport = std::make_unique<ImmediateReplyTransport>();
  // Ownership moves to the installed transport on the next line, so this pointer is good only as
  // long as that transport stays installed.
  ImmediateReplyTransport* raw = transport.get();
  Tavrel::Net::InstallEventTransport(std::move(transport));
  EventManagerBase::SendBadgeEvent();
  EXPECT_EQ(raw->sent.size(), 1u);
  // Holds only if the wait is raised before Send is called. Raised afterwards, it would overwrite
  // what the reply had just cleared, and no second reply would come to end it.
  EXPECT_FALSE(EventManagerBase::WaitForBadgeData()) << "the reply already came; nothing is outstanding";
}

TEST_F(EventManagerTest, ShouldShowBadgesIsReportedOnceAfterReady) {
  EXPECT_FALSE(EventManagerBase::GetShouldShowBadges());
  EventManagerBase::ReadyToShowBadges();
  EXPECT_TRUE(EventManagerBase::GetShouldShowBadges());
  // Reading the flag consumes it: the first call after ReadyToShowBadges returns true and lowers
  // it again, so a caller must act on that one result.
  EXPECT_FALSE(EventManagerBase::GetShouldShowBadges());
}

TEST_F(EventManagerTest, BadgeReplyQueuesEveryAwardedBadgeInReplyOrder) {
  const std::string reply = R"({"status":10800,"data":{
      "apprenticeLevelsCompletedChange":{"badge":{"title":"Apprentice","description":"All apprentice jobs",
          "image":"https://example.test/a.png","title_sp":"Aprendiz","description_sp":"Todos"}},
      "masterLevelsCompletedChange":{"ok":true},
      "gameMasteredChange":{"badge":{"title":"Master","description":"Everything","image":"goldBadge",
          "title_sp":"Maestro","description_sp":"Todo","extra":1}}}})";
  LogCapture log;
  EventManagerBase::ParseEventReturnData(reply);

  // Listed in QueuedBadge's order, with the _sp texts before the image, unlike the reply's own
  // order. The image is passed on as it came, whether a link or a plain name, and the unknown
  // member "extra" is ignored.
  const std::vector<QueuedBadge> expected = {
      {"Apprentice", "All apprentice jobs", "Aprendiz", "Todos", "https://example.test/a.png"},
      {"Master", "Everything", "Maestro", "Todo", "goldBadge"},
  };
  EXPECT_EQ(badges, expected) << "the entry without a badge queues nothing";
  // The reply is the platform's text: the fixed prefix, then its excerpt.
  EXPECT_TRUE(log.Has(LogLevel::Info, "Badge Data:" + host::log::Excerpt(reply)));
  EXPECT_FALSE(EventManagerBase::WaitForBadgeData());
}

TEST_F(EventManagerTest, AHostileReplyIsLoggedAsOneShortLineAfterTheFixedPrefix) {
  for (const jibtest::HostileText& c : jibtest::HostileTexts()) {
    LogCapture log;
    EventManagerBase::ParseEventReturnData(c.text);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0].text, "Badge Data:" + c.shown);
    // Covers the error lines too, since the parser's message may quote the reply. The length 3 is
    // needed because a string built from the literal alone would end at the NUL and leave it out
    // of the search.
    for (const host::LogLine& line : log.Lines())
      EXPECT_EQ(line.text.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << line.text;
  }
  // A megabyte reply makes a line of a few hundred bytes, and so does the parser's complaint
  // about it, which quotes the reply's last token.
  LogCapture log;
  // 1 << 20 is 1,048,576 letters, and the string is never closed, so parsing is bound to fail and
  // the error path is taken.
  EventManagerBase::ParseEventReturnData("{\"data\": \"" + std::string(1 << 20, 'b'));
  for (const host::LogLine& line : log.Lines()) EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 400);
  EXPECT_TRUE(log.HasFragment(LogLevel::Error, "reply is not JSON"));
}

TEST_F(EventManagerTest, BadgeReplyWithAnArrayOfEntriesAndMissingTexts) {
  // Missing or non-text members read as no text; the badge is still queued.
  EventManagerBase::ParseEventReturnData(
      R"({"data":[{"badge":{"title":"First","image":"pic"}},{"badge":{"title":7,"description":"Second"}}]})");
  // The entries of an array are taken just like those of an object. In the second one the title is
  // the number 7, not text, so it reads as empty while the description is kept.
  const std::vector<QueuedBadge> expected = {
      {"First", "", "", "", "pic"},
      {"", "Second", "", "", ""},
  };
  EXPECT_EQ(badges, expected);
}

TEST_F(EventManagerTest, MalformedOrEmptyBadgeRepliesQueueNothing) {
  struct Case {
    const char* name;
    const char* reply;
    bool logsError;
  };
  // What divides the table is the top level: text that does not parse, or parses to something
  // other than an object, is an error, while an object with nothing to award passes silently.
  // 1e999 is well-formed but too large for a double, so the parser rejects it. An empty badge
  // object queues nothing, unlike a badge with only some of its texts.
  const Case cases[] = {
      // name                  reply                                        error logged
      {"empty", "", false},
      {"not JSON", "<html>502 Bad Gateway</html>", true},
      {"truncated", R"({"data":{"gameMasteredChange":{"badge":{"title":"Ma)", true},
      {"number out of range", R"({"data":{"gameMasteredChange":{"badge":{"title":1e999}}}})", true},
      {"top-level array", R"([{"badge":{"title":"x"}}])", true},
      {"no data", R"({"status":10807})", false},
      {"data is a number", R"({"data":5})", false},
      {"data is empty", R"({"data":{}})", false},
      {"badge is a string", R"({"data":{"gameMasteredChange":{"badge":"Master"}}})", false},
      {"badge is empty", R"({"data":{"gameMasteredChange":{"badge":{}}}})", false},
      {"entries are not objects", R"({"data":[1,"two",null]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The case before has lowered the flag, so it is raised by hand; otherwise the check below
    // would pass even if this reply did not end the wait.
    EventManagerBase::waitingForBadgeData = true;
    EventManagerBase::ParseEventReturnData(c.reply);
    EXPECT_TRUE(badges.empty());
    EXPECT_FALSE(EventManagerBase::WaitForBadgeData());
    // Compared both ways, so an error logged for a harmless reply fails as well as one that is
    // missing.
    EXPECT_EQ(log.HasFragment(LogLevel::Error, "EventManagerBase.ParseEventReturnData"), c.logsError);
  }
}

TEST_F(EventManagerTest, BadgeWithNoQueueInstalledIsLoggedAndDropped) {
  // Removes the fixture's recording hook; the reply must then get through without calling it, and
  // the warning names the title of the badge that was lost.
  EventManagerBase::addNewBadge = nullptr;
  LogCapture log;
  EventManagerBase::ParseEventReturnData(R"({"data":{"gameMasteredChange":{"badge":{"title":"Master"}}}})");
  EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "\"Master\"; dropped"));
}

// ---- transport ------------------------------------------------------------------------------

TEST_F(EventManagerTest, DefaultTransportKeepsEveryBatchInCallOrder) {
  EventManagerBase::SendDataEvent("currentRankChange", {{"currentRank", "1"}});
  EventManagerBase::SendBadgeEvent();
  EventManagerBase::SendDataEvent("currentRankChange", {{"currentRank", "2"}});
  ASSERT_EQ(Batches().size(), 3u);
  EXPECT_EQ(Batches()[0].kind, EventBatchKind::Data);
  EXPECT_EQ(Batches()[1].kind, EventBatchKind::Badge);
  EXPECT_EQ(Batches()[2].kind, EventBatchKind::Data);
  // The space after the colon is part of the data batch text, so this search depends on that exact
  // spacing.
  EXPECT_NE(Batches()[0].text.find("\"currentRank\": 1"), std::string::npos);
  EXPECT_NE(Batches()[2].text.find("\"currentRank\": 2"), std::string::npos);
  EXPECT_TRUE(EventManagerBase::WaitForBadgeData()) << "nothing is delivered, so no reply comes";

  // Installing null brings back a default transport with a queue of its own, so the three batches
  // above are gone.
  Tavrel::Net::InstallEventTransport(nullptr);
  EXPECT_TRUE(Batches().empty()) << "a fresh queueing transport starts empty";
}

}  // namespace
