// The platform data record: loading from the signed-in player's keys, the game-data batch, the
// update that reports only what changed, and the reply that tells the badge presentation to wait.

#include "game/JibstackDataSchema.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "game/ProgressKeys.h"
#include "kit/CurrentLudrin.h"
#include "kit/EventManagerBase.h"
#include "kit/net/EventTransport.h"
#include "tests/support/GameFixture.h"

// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function, local to this file, and the link would fail.
void ResetPlatformState();

namespace {

using host::LogCapture;
using host::LogLevel;
using Tavrel::Lumbrix::CurrentLudrin;
using Tavrel::Net::EventBatchKind;
using Tavrel::Net::QueueingTransport;
using EventType = JibstackDataSchema::EventType;

// A runtime with an in-memory store and the default transport; a player is signed in so every key
// read here must carry the prefix.
class JibstackDataSchemaTest : public jibtest::GameTest {
 protected:
  // The record, the store and the luid are all static or global, so they outlive a test. The reset
  // comes first, so that it cannot undo the store or the sign-in that follow.
  JibstackDataSchemaTest() {
    ResetPlatformState();
    // A new store for each test, so progress written by one test cannot be loaded by another.
    host::InstallPrefs(std::make_unique<host::PrefsStore>());
    // The keys depend on the luid at the time they are asked for, so Beat, Master and the direct
    // writes in the tests land under ab12 unless a test changes it first.
    CurrentLudrin::luid = "ab12";
  }
  // Undoes the setup in reverse: the platform state is reset while the store is still installed,
  // and only then is the store taken away.
  ~JibstackDataSchemaTest() override {
    ResetPlatformState();
    host::InstallPrefs(nullptr);
  }

  // The argument order is the order in which Init joins the groups into allLevels.
  static void InitFromCatalogue() {
    JibstackDataSchema::Init(GlobalData::apprenticeLevels(), GlobalData::journeyPersonLevels(),
                             GlobalData::masterLevels());
  }
  // Marks the first count levels of the list beaten (or mastered) for the signed-in player.
  static void Beat(const std::vector<std::string>& levels, std::size_t count) {
    // count must not exceed the size of the list, as the index is not checked. Levels past count
    // are left as they were, not marked unbeaten.
    for (std::size_t i = 0; i < count; ++i) host::Prefs().SetString(ProgressKeys::Status(levels[i]), "beaten");
  }
  // Writes only the mastered key. A level's status is a separate key, so mastering it here does
  // not also mark it beaten.
  static void Master(const std::vector<std::string>& levels) {
    for (const auto& level : levels) host::Prefs().SetString(ProgressKeys::Mastered(level), "complete");
  }

  // Returns the transport's own list, so a later call sees batches sent since. The cast is to a
  // reference and throws std::bad_cast if the transport is not a QueueingTransport, rather than
  // giving a null to test.
  static const std::vector<QueueingTransport::Batch>& Batches() {
    return dynamic_cast<QueueingTransport&>(Tavrel::Net::EventTransport()).Batches();
  }
  // A batch's text is a bare member, "events":[...], which is not JSON until braces are put round
  // it. Malformed text throws here and fails the test.
  static nlohmann::json Wrapped(const std::string& text) { return nlohmann::json::parse("{" + text + "}"); }
};

// ---- local load -----------------------------------------------------------------------------

TEST_F(JibstackDataSchemaTest, InitKeepsTheGroupsAndJoinsThemInOrder) {
  // Shows that the fixture's reset emptied the static list, so the later comparison cannot pass on
  // what another test left.
  EXPECT_TRUE(JibstackDataSchema::allLevels.empty());
  InitFromCatalogue();
  EXPECT_EQ(JibstackDataSchema::apprenticeLevels, GlobalData::apprenticeLevels());
  EXPECT_EQ(JibstackDataSchema::journeypersonLevels, GlobalData::journeyPersonLevels());
  EXPECT_EQ(JibstackDataSchema::masterLevels, GlobalData::masterLevels());
  EXPECT_EQ(JibstackDataSchema::allLevels, GlobalData::allLevels());

  // A second Init starts the joined list afresh.
  JibstackDataSchema::Init({"A"}, {"B"}, {"C"});
  // If Init only appended, the catalogue's levels would still stand in front of A, B and C.
  EXPECT_EQ(JibstackDataSchema::allLevels, (std::vector<std::string>{"A", "B", "C"}));
}

// Works through three loads: a player with no keys, one with two groups beaten, and one with all
// levels mastered. The store is changed between them and Init is called again, since the record
// does not follow the store by itself.
TEST_F(JibstackDataSchemaTest, InitLoadsTheSignedInPlayersProgress) {
  const auto& apprentice = GlobalData::apprenticeLevels();
  const auto& journeyperson = GlobalData::journeyPersonLevels();
  const auto& master = GlobalData::masterLevels();

  // The anonymous player's progress is complete; none of it may count for ab12.
  CurrentLudrin::luid = "";
  // Without a luid these writes go to the anonymous player's keys. They hold a full set of
  // progress, so a load that forgot the prefix would turn each check below from 0 or false into
  // something else.
  host::Prefs().SetInt(ProgressKeys::CurrentRank(), 5);
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 99999);
  Beat(GlobalData::allLevels(), GlobalData::allLevels().size());
  Master(GlobalData::allLevels());
  CurrentLudrin::luid = "ab12";

  InitFromCatalogue();
  // Player ab12 has no keys yet, so these are also the values a missing key loads as.
  EXPECT_EQ(JibstackDataSchema::currentRank, 0);
  EXPECT_EQ(JibstackDataSchema::totalEarnings, 0);
  EXPECT_FALSE(JibstackDataSchema::apprenticeLevelsCompleted);
  EXPECT_FALSE(JibstackDataSchema::journeypersonLevelsCompleted);
  EXPECT_FALSE(JibstackDataSchema::masterLevelsCompleted);
  EXPECT_FALSE(JibstackDataSchema::gameMastered);

  host::Prefs().SetInt(ProgressKeys::CurrentRank(), 4);
  // A negative total must come back as it is, not clamped to 0.
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), -35);
  Beat(apprentice, apprentice.size());
  Beat(journeyperson, journeyperson.size() - 1);  // nine of ten is not the group
  Beat(master, master.size());
  // A level that has a status other than "beaten" must count the same as one with no status at
  // all.
  host::Prefs().SetString(ProgressKeys::Status(journeyperson.back()), "available");
  InitFromCatalogue();
  EXPECT_EQ(JibstackDataSchema::currentRank, 4);
  EXPECT_EQ(JibstackDataSchema::totalEarnings, -35);
  EXPECT_TRUE(JibstackDataSchema::apprenticeLevelsCompleted);
  EXPECT_FALSE(JibstackDataSchema::journeypersonLevelsCompleted);
  EXPECT_TRUE(JibstackDataSchema::masterLevelsCompleted);
  EXPECT_FALSE(JibstackDataSchema::gameMastered) << "beaten is not mastered";

  // The last journeyperson level still has the status "available", yet the final check expects the
  // game mastered. Mastery is thus read from the mastered keys alone and does not wait for the
  // group flags.
  Master(GlobalData::allLevels());
  host::Prefs().SetString(ProgressKeys::Mastered(master.back()), "incomplete");
  InitFromCatalogue();
  EXPECT_FALSE(JibstackDataSchema::gameMastered) << "one level short";
  host::Prefs().SetString(ProgressKeys::Mastered(master.back()), "complete");
  InitFromCatalogue();
  EXPECT_TRUE(JibstackDataSchema::gameMastered);
}

TEST_F(JibstackDataSchemaTest, NoLevelsMeansNothingCompleteOrMastered) {
  // Before Init (or with empty groups) the update must not tell the platform the game is mastered.
  JibstackDataSchema::Init({}, {}, {});
  EXPECT_FALSE(JibstackDataSchema::apprenticeLevelsCompleted);
  EXPECT_FALSE(JibstackDataSchema::gameMastered);
  // Reset followed by an update without Init: the level lists are empty, and no field may come out
  // changed, or a batch would be queued.
  JibstackDataSchema::Reset();
  JibstackDataSchema::UpdateData();
  EXPECT_TRUE(Batches().empty());
}

// ---- game-data batch ------------------------------------------------------------------------

TEST_F(JibstackDataSchemaTest, EachEventTypesTextAndValue) {
  // The fields are set directly and the store is left empty, so the texts below show that
  // SendEvents reports the record as it stands and does not reload it first.
  JibstackDataSchema::currentRank = 3;
  JibstackDataSchema::totalEarnings = -120;
  JibstackDataSchema::apprenticeLevelsCompleted = true;
  JibstackDataSchema::journeypersonLevelsCompleted = false;
  JibstackDataSchema::masterLevelsCompleted = true;
  JibstackDataSchema::gameMastered = false;
  struct Case {
    EventType type;
    const char* text;
  };
  // The flags alternate between true and false so that both spellings are checked. The texts are
  // compared exactly, including the space after "data":, so a change of layout fails here even
  // when the JSON means the same.
  const Case cases[] = {
      {EventType::currentRankChange, R"("events":[{"event":"currentRankChange","data": {"currentRank":3}}])"},
      {EventType::totalEarningsChange,
       R"("events":[{"event":"totalEarningsChange","data": {"totalEarningsIncrement":-120}}])"},
      {EventType::apprenticeLevelsCompletedChange,
       R"("events":[{"event":"apprenticeLevelsCompletedChange","data": {"apprenticeLevelsCompleted":true}}])"},
      {EventType::journeypersonLevelsCompletedChange,
       R"("events":[{"event":"journeypersonLevelsCompletedChange","data": {"journeypersonLevelsCompleted":false}}])"},
      {EventType::masterLevelsCompletedChange,
       R"("events":[{"event":"masterLevelsCompletedChange","data": {"masterLevelsCompleted":true}}])"},
      {EventType::gameMasteredChange, R"("events":[{"event":"gameMasteredChange","data": {"gameMastered":false}}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(JibstackDataSchema::ToString(c.type)));
    JibstackDataSchema::SendEvents({c.type});
    // Must be an ASSERT, because calling back() on an empty list is undefined. Each send adds one
    // batch, so the last one belongs to this case.
    ASSERT_FALSE(Batches().empty());
    EXPECT_EQ(Batches().back().kind, EventBatchKind::GameData);
    EXPECT_EQ(Batches().back().text, c.text);
    const nlohmann::json parsed = Wrapped(Batches().back().text);
    // Guards the index below, which is unchecked on a const JSON array.
    ASSERT_EQ(parsed["events"].size(), 1u);
    EXPECT_EQ(parsed["events"][0]["event"], JibstackDataSchema::ToString(c.type));
  }
}

TEST_F(JibstackDataSchemaTest, CompletePackageHoldsAllSixInEnumerationOrder) {
  host::Prefs().SetInt(ProgressKeys::CurrentRank(), 2);
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 900);
  Beat(GlobalData::journeyPersonLevels(), GlobalData::journeyPersonLevels().size());
  InitFromCatalogue();
  // The complete package does not look for differences: values that are still false are sent along
  // with the rest, all in one batch.
  JibstackDataSchema::SendCompleteDataPackage();

  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text,
            R"("events":[{"event":"currentRankChange","data": {"currentRank":2}},)"
            R"({"event":"totalEarningsChange","data": {"totalEarningsIncrement":900}},)"
            R"({"event":"apprenticeLevelsCompletedChange","data": {"apprenticeLevelsCompleted":false}},)"
            R"({"event":"journeypersonLevelsCompletedChange","data": {"journeypersonLevelsCompleted":true}},)"
            R"({"event":"masterLevelsCompletedChange","data": {"masterLevelsCompleted":false}},)"
            R"({"event":"gameMasteredChange","data": {"gameMastered":false}}])");
  const nlohmann::json parsed = Wrapped(Batches()[0].text);
  ASSERT_EQ(parsed["events"].size(), 6u);
  EXPECT_EQ(parsed["events"][1]["data"]["totalEarningsIncrement"], 900);
  EXPECT_EQ(parsed["events"][3]["data"]["journeypersonLevelsCompleted"], true);
}

// ---- update ---------------------------------------------------------------------------------

TEST_F(JibstackDataSchemaTest, UpdateWithNothingChangedLogsAndSendsNothing) {
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 700);
  InitFromCatalogue();
  // The capture must exist before the update, as it is what the log check reads from.
  LogCapture log;
  JibstackDataSchema::UpdateData();
  // The line is logged even though nothing is sent, so its presence in a log does not prove that a
  // batch went out.
  EXPECT_TRUE(log.Has(LogLevel::Info, "JibstackDataSchema(): sending update event"));
  EXPECT_TRUE(Batches().empty());
}

TEST_F(JibstackDataSchemaTest, UpdateSendsOnlyWhatChangedInEnumerationOrder) {
  const auto& apprentice = GlobalData::apprenticeLevels();
  host::Prefs().SetInt(ProgressKeys::CurrentRank(), 3);
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 700);
  // Leaves the group one level short, so the flag is false after Init and a single further level
  // can flip it.
  Beat(apprentice, apprentice.size() - 1);
  InitFromCatalogue();
  ASSERT_FALSE(JibstackDataSchema::apprenticeLevelsCompleted);

  // The last apprentice level is beaten for the first time and pays 200; the rank stays.
  Beat(apprentice, apprentice.size());
  host::Prefs().SetInt(ProgressKeys::TotalEarnings(), 900);
  // The update keeps the loaded values as the previous ones, reads the store again and compares.
  // Here 700 becomes 900 and the apprentice flag turns true, while the rank is 3 on both sides and
  // is left out.
  JibstackDataSchema::UpdateData();

  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text,
            R"("events":[{"event":"totalEarningsChange","data": {"totalEarningsIncrement":900}},)"
            R"({"event":"apprenticeLevelsCompletedChange","data": {"apprenticeLevelsCompleted":true}}])");
  const nlohmann::json parsed = Wrapped(Batches()[0].text);
  EXPECT_EQ(parsed["events"][0]["data"]["totalEarningsIncrement"], 900) << "the whole total, not the 200";
  // The previous fields hold what the record had before this update, including the rank, which did
  // not change.
  EXPECT_EQ(JibstackDataSchema::totalEarnings_Previous, 700);
  EXPECT_FALSE(JibstackDataSchema::apprenticeLevelsCompleted_Previous);
  EXPECT_EQ(JibstackDataSchema::currentRank_Previous, 3);

  // The next update compares with what was just loaded: nothing new, nothing sent.
  JibstackDataSchema::UpdateData();
  // The second update compares 900 with 900. Had it still compared with the 700 from Init, it
  // would send the same events again.
  EXPECT_EQ(Batches().size(), 1u);
}

TEST_F(JibstackDataSchemaTest, UpdateAfterTheLevelChooserWroteTheRecordReportsTheDifference) {
  // The level chooser writes the record itself after Init; the update reports where the store
  // now differs from what it wrote, in enumeration order whatever order they changed in.
  InitFromCatalogue();
  // The store is empty at this point, so Init loaded rank 0 and false flags. The next update
  // therefore sees mastery go from true to false, the rank from 1 to 0 and the master group from
  // false to true.
  JibstackDataSchema::gameMastered = true;
  JibstackDataSchema::currentRank = 1;
  Beat(GlobalData::masterLevels(), GlobalData::masterLevels().size());
  JibstackDataSchema::UpdateData();

  ASSERT_EQ(Batches().size(), 1u);
  const nlohmann::json parsed = Wrapped(Batches()[0].text);
  std::vector<std::string> names;
  for (const auto& event : parsed["events"]) names.push_back(event["event"]);
  EXPECT_EQ(names, (std::vector<std::string>{"currentRankChange", "masterLevelsCompletedChange", "gameMasteredChange"}));
  // The value sent is the one from the store, not the 1 written to the record, which the update
  // has replaced.
  EXPECT_EQ(parsed["events"][0]["data"]["currentRank"], 0);
  EXPECT_EQ(parsed["events"][2]["data"]["gameMastered"], false);
}

// ---- reply ----------------------------------------------------------------------------------

TEST_F(JibstackDataSchemaTest, ABadgeAnnouncedByAReplyIsWaitedForUntilTheBadgeReplyIsIn) {
  using Tavrel::Lumbrix::EventManagerBase;
  // The answer needs two things at once: a reply that announced a badge, and a badge batch still
  // unanswered. Here only the second holds, so there is no waiting.
  EXPECT_FALSE(JibstackDataSchema::GameShouldWaitForBadge());
  ASSERT_TRUE(EventManagerBase::WaitForBadgeData()) << "no badge reply yet";
  // The first entry carries no badge and the second does, so the parser may not stop at the first
  // event it finds.
  const char* announcing =
      R"({"data":{"currentRankChange":{},"masterLevelsCompletedChange":{"badge":{"title":"Master"}}}})";
  JibstackDataSchema::ParseEventReturnData(announcing);
  EXPECT_TRUE(JibstackDataSchema::GameShouldWaitForBadge());
  EXPECT_TRUE(JibstackDataSchema::GameShouldWaitForBadge()) << "reading does not clear it";
  // An empty reply and one with empty data count as replies without news; neither withdraws the
  // announcement made before.
  JibstackDataSchema::ParseEventReturnData("");
  JibstackDataSchema::ParseEventReturnData(R"({"data":{}})");
  EXPECT_TRUE(JibstackDataSchema::GameShouldWaitForBadge()) << "replies without a badge leave it raised";

  // The badge batch's reply brings the badge: the wait is over, and stays over for later badges.
  EventManagerBase::ParseEventReturnData(R"({"data":{}})");
  // The reply to the badge batch had no data in it, so it is its arrival that ends the wait, not
  // its content.
  EXPECT_FALSE(JibstackDataSchema::GameShouldWaitForBadge());
  // Sending a new badge batch opens the wait again, and the repeated announcement then takes
  // effect as it did the first time.
  EventManagerBase::SendBadgeEvent();
  JibstackDataSchema::ParseEventReturnData(announcing);
  EXPECT_TRUE(JibstackDataSchema::GameShouldWaitForBadge()) << "the next badge batch is out";
  EventManagerBase::BadgeEventFailed();
  EXPECT_FALSE(JibstackDataSchema::GameShouldWaitForBadge()) << "a failed badge batch ends the wait too";
}

// After the reset the badge batch counts as unanswered, as the test before this one checks. That
// half of the condition holds here, so a false answer shows that the reply itself raised nothing.
TEST_F(JibstackDataSchemaTest, RepliesWithoutABadgeOnABadgeEventLeaveItDown) {
  struct Case {
    const char* name;
    const char* reply;
    bool logsError;
  };
  // An error is logged when the text does not parse or its top level is not an object. An object
  // of the wrong shape further in is ignored silently, as is an empty reply. The number 1e999 is
  // well-formed but overflows, which the JSON library reports as a different exception from a
  // syntax error, so both kinds must be handled.
  const Case cases[] = {
      // name                        reply                                                   error logged
      {"empty", "", false},
      {"not JSON", "Service Unavailable", true},
      {"truncated", R"({"data":{"gameMasteredChange":{"badge":{"ti)", true},
      {"number out of range", R"({"data":{"gameMasteredChange":{"badge":{"title":1e999}}}})", true},
      {"top-level array", R"([{"data":{}}])", true},
      {"no data", R"({"status":10800})", false},
      {"data is an array", R"({"data":[{"badge":{"title":"x"}}]})", false},
      {"journeyperson badge only", R"({"data":{"journeypersonLevelsCompletedChange":{"badge":{"title":"J"}}}})",
       false},
      {"empty badge", R"({"data":{"gameMasteredChange":{"badge":{}}}})", false},
      {"badge is text", R"({"data":{"gameMasteredChange":{"badge":"Master"}}})", false},
      {"entry is not an object", R"({"data":{"gameMasteredChange":true}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so an error logged by an earlier reply is not counted again.
    LogCapture log;
    JibstackDataSchema::ParseEventReturnData(c.reply);
    EXPECT_FALSE(JibstackDataSchema::GameShouldWaitForBadge());
    // Compares for equality, so an error that should not be logged fails the case just as a
    // missing one does.
    EXPECT_EQ(log.HasFragment(LogLevel::Error, "JibstackDataSchema.ParseEventReturnData"), c.logsError);
  }
}

TEST_F(JibstackDataSchemaTest, ResetReturnsEveryFieldToItsInitialValue) {
  host::Prefs().SetInt(ProgressKeys::CurrentRank(), 5);
  InitFromCatalogue();
  // Makes the previous rank 5 as well. Without this update it could still be 0, and the check on
  // it after the reset would prove nothing.
  JibstackDataSchema::UpdateData();
  JibstackDataSchema::UIManagerShouldShowBadges = true;
  // Puts a batch in the queue, so that the last check can tell a fresh transport from one that was
  // simply never used.
  JibstackDataSchema::SendCompleteDataPackage();
  ResetPlatformState();
  EXPECT_EQ(JibstackDataSchema::currentRank, 0);
  EXPECT_EQ(JibstackDataSchema::currentRank_Previous, 0);
  EXPECT_TRUE(JibstackDataSchema::allLevels.empty());
  EXPECT_FALSE(JibstackDataSchema::UIManagerShouldShowBadges);
  EXPECT_TRUE(Batches().empty()) << "the transport slot is back to a fresh queue";
}

}  // namespace
