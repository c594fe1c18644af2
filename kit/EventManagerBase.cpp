#include "kit/EventManagerBase.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "kit/CurrentLudrin.h"
#include "kit/GameIdentifiers.h"
#include "kit/net/EventTransport.h"

namespace Tavrel::Lumbrix {
namespace {

std::string BadgeKey(std::string_view tag) { return CurrentLudrin::luid + std::string(tag); }

// A name is written between quotes as it stands, so it must hold nothing JSON would escape.
bool NeedsNoEscaping(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
}

// A value is written without quotes, so it must be one whole JSON number or boolean.
bool IsNumberOrBoolean(const std::string& value) {
  const nlohmann::json parsed = nlohmann::json::parse(value, nullptr, /*allow_exceptions=*/false);
  return parsed.is_number() || parsed.is_boolean();
}

std::string ToLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A member that is missing or not a string reads as no text.
std::string TextMember(const nlohmann::ordered_json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void EventManagerBase::Init() {
  eventVars.clear();
  for (std::string_view tag : {GameIdentifiers::bronzeBadgeCompletedTag, GameIdentifiers::silverBadgeCompletedTag,
                               GameIdentifiers::goldBadgeCompletedTag}) {
    const std::string key(tag);
    eventVars.emplace_back(key + "Change", key, [key] {
      // The prefix is read now, not when the variable was made.
      return host::Prefs().GetInt(CurrentLudrin::luid + key, 0) == 1 ? std::string("true") : std::string("false");
    });
  }
  waitingForBadgeData = true;
  beenInitilized = true;
}

void EventManagerBase::GiveBadge(std::string_view tag) { host::Prefs().SetInt(BadgeKey(tag), 1); }
void EventManagerBase::GiveBronzeBadge() { GiveBadge(GameIdentifiers::bronzeBadgeCompletedTag); }
void EventManagerBase::GiveSilverBadge() { GiveBadge(GameIdentifiers::silverBadgeCompletedTag); }
void EventManagerBase::GiveGoldBadge() { GiveBadge(GameIdentifiers::goldBadgeCompletedTag); }

void EventManagerBase::SendBadgeEvent() {
  if (!beenInitilized) Init();
  std::string text = "\"events\":[";
  for (std::size_t i = 0; i < eventVars.size(); ++i) {
    if (i > 0) text += ",";
    const EventVar& var = eventVars[i];
    text += "{\"event\":\"";
    text += var.jsonTitle;
    text += "\",\"data\": {\"";
    text += var.jsonProp;
    text += "\":";
    text += var.getFunction();
    text += "}}";
  }
  text += "]";
  // Raised before the hand-over: a transport that replies from inside Send clears it again, and
  // raising it afterwards would leave the badge presentation waiting for a reply already handled.
  waitingForBadgeData = true;
  Net::EventTransport().Send(Net::EventBatchKind::Badge, std::move(text));
}

void EventManagerBase::SendDataEvent(std::string_view eventName,
                                     const std::vector<Pair<std::string, std::string>>& data) {
  if (!beenInitilized) Init();
  if (!NeedsNoEscaping(eventName)) {
    host::log::Error("EventManagerBase.SendDataEvent: event name \"{}\" cannot be written into a batch; nothing sent",
                     eventName);
    return;
  }
  std::string text = "\"events\":[{ \"event\": \"";
  text += eventName;
  text += "\", \"data\" : {";
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::string value = ToLower(data[i].Two);
    if (!NeedsNoEscaping(data[i].One) || !IsNumberOrBoolean(value)) {
      host::log::Error(
          "EventManagerBase.SendDataEvent: event \"{}\" refused: the pair (\"{}\", \"{}\") needs a plain key and a "
          "number, true or false as its value; nothing sent",
          eventName, data[i].One, data[i].Two);
      return;
    }
    if (i > 0) text += ",";
    text += "\"";
    text += data[i].One;
    text += "\": ";
    text += value;
  }
  text += "}}]";
  Net::EventTransport().Send(Net::EventBatchKind::Data, std::move(text));
}

void EventManagerBase::ParseEventReturnData(std::string_view jsonData) {
  // The reply is the platform's text: the fixed prefix, then a short excerpt of it.
  host::log::Info("Badge Data:{}", host::log::Excerpt(jsonData));
  waitingForBadgeData = false;
  if (jsonData.empty()) return;

  nlohmann::ordered_json reply;  // badges queue in reply order
  try {
    reply = nlohmann::ordered_json::parse(jsonData);
  } catch (const nlohmann::json::exception& e) {  // out-of-range numbers throw too
    // The parser's message quotes the reply's last token.
    host::log::Error("EventManagerBase.ParseEventReturnData: reply is not JSON ({}); no badge queued",
                     host::log::Excerpt(e.what()));
    return;
  }
  if (!reply.is_object()) {
    host::log::Error("EventManagerBase.ParseEventReturnData: reply is not a JSON object; no badge queued");
    return;
  }
  const auto data = reply.find("data");
  if (data == reply.end() || !data->is_structured() || data->empty()) return;

  // Object members and array elements alike, in reply order.
  for (const nlohmann::ordered_json& entry : *data) {
    if (!entry.is_object()) continue;
    const auto badge = entry.find("badge");
    // An event that earned nothing carries no badge; queueing one of empty texts for it would
    // show a blank pop-up.
    if (badge == entry.end() || !badge->is_object() || badge->empty()) continue;
    const std::string title = TextMember(*badge, "title");
    const std::string description = TextMember(*badge, "description");
    const std::string titleSp = TextMember(*badge, "title_sp");
    const std::string descriptionSp = TextMember(*badge, "description_sp");
    const std::string image = TextMember(*badge, "image");
    if (!addNewBadge) {
      host::log::Warning("EventManagerBase.ParseEventReturnData: no badge queue to take badge \"{}\"; dropped",
                         host::log::Excerpt(title));
      continue;
    }
    addNewBadge(title, description, titleSp, descriptionSp, image);
  }
}

void EventManagerBase::BadgeEventFailed() { waitingForBadgeData = false; }

bool EventManagerBase::GetShouldShowBadges() { return std::exchange(UIManagerShouldShowBadges, false); }

bool EventManagerBase::WaitForBadgeData() { return waitingForBadgeData; }

void EventManagerBase::ReadyToShowBadges() { UIManagerShouldShowBadges = true; }

void EventManagerBase::Reset() {
  eventVars.clear();
  UIManagerShouldShowBadges = false;
  waitingForBadgeData = true;
  beenInitilized = false;
  addNewBadge = nullptr;
}

}  // namespace Tavrel::Lumbrix
