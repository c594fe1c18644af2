/*
 * Mirrors the player's saved progress and reports it to the platform as batches of JSON events.
 * Init stores the level lists and takes a first reading from the prefs; UpdateData reads again,
 * compares with the values held before and sends what differs, while SendCompleteDataPackage sends
 * the held values whether they changed or not. Replies come back through ParseEventReturnData,
 * which can raise a badge flag that GameShouldWaitForBadge reports and lowers. The level lists
 * must be in place before a load, because the completion flags are worked out from them.
 */
#include "game/JibstackDataSchema.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"
#include "kit/EventManagerBase.h"
#include "kit/net/EventTransport.h"

namespace {

using EventType = JibstackDataSchema::EventType;

// The full set for SendCompleteDataPackage. A new event type needs an entry here as well as a case
// in ToString and in SendEvents, and a comparison in UpdateData.
constexpr EventType kAllEvents[] = {
    EventType::currentRankChange,          EventType::totalEarningsChange,
    EventType::apprenticeLevelsCompletedChange, EventType::journeypersonLevelsCompletedChange,
    EventType::masterLevelsCompletedChange, EventType::gameMasteredChange,
};

// A group is complete when every one of its levels is beaten; an empty group never is.
bool AllBeaten(const std::vector<std::string>& levels) {
  const auto beaten = std::count_if(levels.begin(), levels.end(), [](const std::string& level) {
    return host::Prefs().GetString(ProgressKeys::Status(level), "") == "beaten";
  });
  // The share must reach 1: three beaten out of four gives 0.75 and the group stays incomplete.
  // Testing for empty first keeps 0/0 from being evaluated.
  return !levels.empty() && static_cast<float>(beaten) / static_cast<float>(levels.size()) >= 1.0f;
}

// Every level mastered. With no levels known (before Init) nothing has been mastered: the
// platform must not be told the game is.
bool AllMastered(const std::vector<std::string>& levels) {
  // The explicit empty test is needed because all_of returns true for an empty range. A level with
  // no saved entry falls back to "incomplete" and so blocks mastery.
  return !levels.empty() && std::all_of(levels.begin(), levels.end(), [](const std::string& level) {
    return host::Prefs().GetString(ProgressKeys::Mastered(level), "incomplete") == "complete";
  });
}

// Bare JSON literals, without quotes, so the receiver reads booleans and numbers rather than
// strings.
std::string Literal(bool value) { return value ? "true" : "false"; }
std::string Literal(std::int32_t value) { return std::to_string(value); }

}  // namespace

// These names go out as the "event" value in SendEvents, and three of them are looked up again in
// replies, so renaming one changes the wire format. A value outside the enum gives an empty
// string.
std::string_view JibstackDataSchema::ToString(EventType type) {
  switch (type) {
    case EventType::currentRankChange: return "currentRankChange";
    case EventType::totalEarningsChange: return "totalEarningsChange";
    case EventType::apprenticeLevelsCompletedChange: return "apprenticeLevelsCompletedChange";
    case EventType::journeypersonLevelsCompletedChange: return "journeypersonLevelsCompletedChange";
    case EventType::masterLevelsCompletedChange: return "masterLevelsCompletedChange";
    case EventType::gameMasteredChange: return "gameMasteredChange";
  }
  return "";
}

// Starts from cleared values, replaces the lists and loads at once, so the next UpdateData reports
// only what has changed in the prefs since this call.
void JibstackDataSchema::Init(std::vector<std::string> _apprenticeLevels, std::vector<std::string> _journeypersonLevels,
                              std::vector<std::string> _masterLevels) {
  apprenticeLevelsCompleted = false;
  journeypersonLevelsCompleted = false;
  masterLevelsCompleted = false;
  gameMastered = false;
  currentRank = 0;
  totalEarnings = 0;
  apprenticeLevels = std::move(_apprenticeLevels);
  journeypersonLevels = std::move(_journeypersonLevels);
  masterLevels = std::move(_masterLevels);
  // Built from the members, since the parameters have been moved from by now. Clearing first keeps
  // a second Init from doubling the list.
  allLevels.clear();
  allLevels.insert(allLevels.end(), apprenticeLevels.begin(), apprenticeLevels.end());
  allLevels.insert(allLevels.end(), journeypersonLevels.begin(), journeypersonLevels.end());
  allLevels.insert(allLevels.end(), masterLevels.begin(), masterLevels.end());
  LoadLocal();
}

// Takes the held values from the prefs, with 0 for a missing rank or total. Completion is
// recomputed from the per-level entries each time, so a flag can also go back to false.
void JibstackDataSchema::LoadLocal() {
  currentRank = host::Prefs().GetInt(ProgressKeys::CurrentRank(), 0);
  totalEarnings = host::Prefs().GetInt(ProgressKeys::TotalEarnings(), 0);
  apprenticeLevelsCompleted = AllBeaten(apprenticeLevels);
  journeypersonLevelsCompleted = AllBeaten(journeypersonLevels);
  masterLevelsCompleted = AllBeaten(masterLevels);
  gameMastered = AllMastered(allLevels);
}

// The held values must be copied to the _Previous fields before LoadLocal overwrites them; the
// other way round, each comparison would find equal values and nothing would be sent.
void JibstackDataSchema::UpdateData() {
  currentRank_Previous = currentRank;
  totalEarnings_Previous = totalEarnings;
  apprenticeLevelsCompleted_Previous = apprenticeLevelsCompleted;
  journeypersonLevelsCompleted_Previous = journeypersonLevelsCompleted;
  masterLevelsCompleted_Previous = masterLevelsCompleted;
  gameMastered_Previous = gameMastered;

  LoadLocal();

  // One entry per differing value, in either direction. If the total goes from 500 to 800 and the
  // rank stays, the batch holds just totalEarningsChange, carrying 800.
  std::vector<EventType> changed;
  if (currentRank != currentRank_Previous) changed.push_back(EventType::currentRankChange);
  if (totalEarnings != totalEarnings_Previous) changed.push_back(EventType::totalEarningsChange);
  if (apprenticeLevelsCompleted != apprenticeLevelsCompleted_Previous) {
    changed.push_back(EventType::apprenticeLevelsCompletedChange);
  }
  if (journeypersonLevelsCompleted != journeypersonLevelsCompleted_Previous) {
    changed.push_back(EventType::journeypersonLevelsCompletedChange);
  }
  if (masterLevelsCompleted != masterLevelsCompleted_Previous) changed.push_back(EventType::masterLevelsCompletedChange);
  if (gameMastered != gameMastered_Previous) changed.push_back(EventType::gameMasteredChange);

  host::log::Info("JibstackDataSchema(): sending update event");
  // An unchanged reading sends no batch, as opposed to one with an empty event list.
  if (!changed.empty()) SendEvents(changed);
}

// Sends the values as last loaded; it does not read the prefs again, so call UpdateData or Init
// first if they may have changed.
void JibstackDataSchema::SendCompleteDataPackage() {
  SendEvents(std::vector<EventType>(std::begin(kAllEvents), std::end(kAllEvents)));
}

// Builds one text for the whole batch. A rank of 2 becomes {"event":"currentRankChange","data":
// {"currentRank":2}}. The text is a bare "events" member without enclosing braces. Nothing is
// escaped, which holds as long as names are fixed identifiers and values are numbers or booleans.
void JibstackDataSchema::SendEvents(const std::vector<EventType>& events) {
  std::string text = "\"events\":[";
  bool first = true;
  for (EventType type : events) {
    // The total earnings go as the running total, not the difference, despite the key's name:
    // the platform's schema reads it so.
    std::string_view key;
    std::string value;
    switch (type) {
      case EventType::currentRankChange: key = "currentRank"; value = Literal(currentRank); break;
      case EventType::totalEarningsChange: key = "totalEarningsIncrement"; value = Literal(totalEarnings); break;
      case EventType::apprenticeLevelsCompletedChange:
        key = "apprenticeLevelsCompleted";
        value = Literal(apprenticeLevelsCompleted);
        break;
      case EventType::journeypersonLevelsCompletedChange:
        key = "journeypersonLevelsCompleted";
        value = Literal(journeypersonLevelsCompleted);
        break;
      case EventType::masterLevelsCompletedChange:
        key = "masterLevelsCompleted";
        value = Literal(masterLevelsCompleted);
        break;
      case EventType::gameMasteredChange: key = "gameMastered"; value = Literal(gameMastered); break;
    }
    // The key stays empty when no case matched. Skipping before the separator is written keeps the
    // array free of stray commas.
    if (key.empty()) {
      host::log::Error("JibstackDataSchema.SendEvents: unknown event type {}; left out of the batch",
                       static_cast<std::int32_t>(type));
      continue;
    }
    if (!first) text += ",";
    first = false;
    text += "{\"event\":\"";
    text += ToString(type);
    text += "\",\"data\": {\"";
    text += key;
    text += "\":";
    text += value;
    text += "}}";
  }
  text += "]";
  Tavrel::Net::EventTransport().Send(Tavrel::Net::EventBatchKind::GameData, std::move(text));
}

// Raises the badge flag when a reply carries a badge, and never lowers it. An empty, malformed or
// differently shaped reply leaves the flag as it was.
void JibstackDataSchema::ParseEventReturnData(std::string_view jsonData) {
  if (jsonData.empty()) return;
  nlohmann::json reply;
  try {
    reply = nlohmann::json::parse(jsonData);
  } catch (const nlohmann::json::exception& e) {  // out-of-range numbers throw too
    // The parser's message quotes the reply's last token.
    host::log::Error("JibstackDataSchema.ParseEventReturnData: reply is not JSON ({}); ignored",
                     host::log::Excerpt(e.what()));
    return;
  }
  if (!reply.is_object()) {
    host::log::Error("JibstackDataSchema.ParseEventReturnData: reply is not a JSON object; ignored");
    return;
  }
  const auto data = reply.find("data");
  if (data == reply.end() || !data->is_object() || data->empty()) return;

  // Only the badge events can carry a badge; the journeyperson group has none.
  for (const char* name : {"apprenticeLevelsCompletedChange", "masterLevelsCompletedChange", "gameMasteredChange"}) {
    const auto entry = data->find(name);
    if (entry == data->end() || !entry->is_object()) continue;
    const auto badge = entry->find("badge");
    // Accepts a non-empty object or array. The is_structured test matters because empty() is false
    // for a plain string or number, which would otherwise count as a badge.
    if (badge != entry->end() && badge->is_structured() && !badge->empty()) UIManagerShouldShowBadges = true;
  }
}

bool JibstackDataSchema::GameShouldWaitForBadge() {
  // The badge a game-data reply announces comes with the badge batch's reply; once no badge reply
  // is outstanding it has come (or failed) and there is nothing left to wait for. Left raised, the
  // flag would hold every later badge back for the rest of the process.
  if (UIManagerShouldShowBadges && !Tavrel::Lumbrix::EventManagerBase::WaitForBadgeData())
    UIManagerShouldShowBadges = false;
  return UIManagerShouldShowBadges;
}

// Forgets the held progress, the lists and the badge flag, but leaves the prefs untouched. Init
// has to run again before the completion flags can become true, since empty lists never count as
// complete.
void JibstackDataSchema::Reset() {
  currentRank = 0;
  totalEarnings = 0;
  apprenticeLevelsCompleted = false;
  journeypersonLevelsCompleted = false;
  masterLevelsCompleted = false;
  gameMastered = false;
  currentRank_Previous = 0;
  totalEarnings_Previous = 0;
  apprenticeLevelsCompleted_Previous = false;
  journeypersonLevelsCompleted_Previous = false;
  masterLevelsCompleted_Previous = false;
  gameMastered_Previous = false;
  apprenticeLevels.clear();
  journeypersonLevels.clear();
  masterLevels.clear();
  allLevels.clear();
  UIManagerShouldShowBadges = false;
}
