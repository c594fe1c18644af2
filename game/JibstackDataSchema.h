#pragma once
// JibstackDataSchema: the record of the player's progress that the platform follows (rank, total
// earnings, the three group flags and the game-mastered flag) with the values reported before the
// last update, the game-data batch composed from it and the parser of that batch's reply.
//
// The record is reloaded from the PrefsStore under the signed-in player's keys by every Init (each
// time the main menu opens) and every UpdateData; between those the level chooser writes the rank,
// the earnings and the group flags itself. Every field is zero, false or empty until Init.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JibstackDataSchema {
 public:
  JibstackDataSchema() = delete;

  // The six game-data events, in the order a complete package and an update list them.
  enum class EventType : std::int32_t {
    currentRankChange = 0,
    totalEarningsChange = 1,
    apprenticeLevelsCompletedChange = 2,
    journeypersonLevelsCompletedChange = 3,
    masterLevelsCompletedChange = 4,
    gameMasteredChange = 5,
  };

  // Player rank, 0 to 5.
  static inline std::int32_t currentRank = 0;
  // Total earnings in whole dollars.
  static inline std::int32_t totalEarnings = 0;
  // Every level of the group beaten.
  static inline bool apprenticeLevelsCompleted = false;
  static inline bool journeypersonLevelsCompleted = false;
  static inline bool masterLevelsCompleted = false;
  // Every level mastered.
  static inline bool gameMastered = false;

  // The values before the last UpdateData.
  static inline std::int32_t currentRank_Previous = 0;
  static inline std::int32_t totalEarnings_Previous = 0;
  static inline bool apprenticeLevelsCompleted_Previous = false;
  static inline bool journeypersonLevelsCompleted_Previous = false;
  static inline bool masterLevelsCompleted_Previous = false;
  static inline bool gameMastered_Previous = false;

  // The level groups, shared with the level chooser; allLevels is the three joined in order.
  static inline std::vector<std::string> apprenticeLevels;
  static inline std::vector<std::string> journeypersonLevels;
  static inline std::vector<std::string> masterLevels;
  static inline std::vector<std::string> allLevels;

  // Raised when a game-data reply carries a badge; lowered once the badge batch's reply is in.
  static inline bool UIManagerShouldShowBadges = false;

  // Keeps the groups, builds allLevels and loads the record from the store.
  static void Init(std::vector<std::string> _apprenticeLevels, std::vector<std::string> _journeypersonLevels,
                   std::vector<std::string> _masterLevels);
  // Moves the record into the _Previous fields, reloads it, and sends the events of the values that
  // changed (in enumeration order; nothing when none did).
  static void UpdateData();
  // Sends all six events in enumeration order.
  static void SendCompleteDataPackage();
  // Composes the game-data batch of events, in list order, and hands it to the transport.
  static void SendEvents(const std::vector<EventType>& events);
  // The reply to a game-data batch: raises UIManagerShouldShowBadges when a badge event carries a
  // badge. The badge itself is queued from the badge batch's reply, not here. An empty or
  // malformed reply changes nothing (malformed: an error log).
  static void ParseEventReturnData(std::string_view jsonData);
  // A game-data reply has announced a badge and the badge batch's reply is still outstanding
  // (UIManagerShouldShowBadges, lowered here once that reply has come or failed).
  static bool GameShouldWaitForBadge();

  // The event's name, as in the batch ("currentRankChange").
  static std::string_view ToString(EventType type);

  // Every field back to its initial value.
  static void Reset();

 private:
  // Reads rank, earnings and the four flags from the signed-in player's keys.
  static void LoadLocal();
};
