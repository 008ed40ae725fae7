#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/CardRarity.h"
#include "client/backend/CardRecords.h"
#include "client/backend/DictionaryFile.h"
#include "client/backend/MissionRecords.h"
#include "client/backend/RoadRecords.h"
#include "client/backend/Wire.h"

namespace backend {

// One card's local entry; only AssetGuid and Acknowledged reach the save game.
struct CardSave {
  std::uint64_t AssetGuid = 0;
  std::string _id;
  std::string name;
  std::string _cardRewardID;
  std::string referenceCardId;
  std::uint8_t Level = 0;
  std::int32_t Experience = 0;
  MetagameCard::CardRarity Rarity = MetagameCard::CardRarity::COMMON;
  std::int32_t requiredUpgradeExperience = 0;
  std::int32_t requiredUpgradeGold = 0;
  bool Acknowledged = false;
  bool isHidden = false;

  // Clears the backend-filled fields; asset id, name and the two flags stay.
  void ResetSave();
  bool operator==(const CardSave&) const = default;
};

struct CardsSave {
  std::vector<CardSave> Cards;

  // The first entry with that asset id; when none, false and an all-empty entry.
  bool TryGetCard(std::uint64_t assetGuid, CardSave& card) const;
};

// The local catalogue file "SavegameLocalData": a MessagePack array of six.
#define BACKEND_LOCAL_DATA(F)                                                                 \
  F(Text, version, "version", 0)                                                              \
  F(Opt<CardsRequirementConfigData>, cardsRequirementsData, "cardsRequirementsData", 1)       \
  F(Opt<CardsReferencesData>, cardsReferencesData, "cardsReferencesData", 2)                  \
  F(Opt<ArenasTrophyRoadData>, trophyRoadData, "trophyRoadData", 3)                           \
  F(Opt<RoadData>, xpRoadData, "xpRoadData", 4)                                               \
  F(List<Mission>, currentMissions, "currentMissions", 5)
struct LocalData {
  BACKEND_FIELDS(LocalData, BACKEND_LOCAL_DATA)
};

// The device's own small state beside the backend's: the enciphered "Savegame" file (loaded on
// first use, every setter saves it at once), the local catalogue file "SavegameLocalData" and
// the preferences "Build.Version" and the legacy "Savegame.Version". Main thread only.
class SaveGameManager {
 public:
  static constexpr const char* CurrentVersion = "0.5";
  static constexpr const char* NoSettingsVersion = "0.0.0v";
  static constexpr const char* SaveGameFileName = "Savegame";
  static constexpr const char* LocalDataFileName = "SavegameLocalData";
  static constexpr const char* BuildVersionKey = "Build.Version";
  static constexpr const char* SaveGameVersionKey = "Savegame.Version";

  // The version under which the local catalogue was last read or written.
  static inline Text settingsVersion;

  // Wipes both files unless the stored save-game version is "0.5", then stores "0.5".
  static void Init();
  // Deletes "Savegame" and the local catalogue and forgets the loaded file.
  static void ClearSaveGame();
  static void ClearLocalCache();
  // Forgets the loaded "Savegame" without deleting it (a new world, tests).
  static void Reset();

  static Text LoadSimpleValue(const std::string& key, const Text& fallback);
  static std::int32_t LoadSimpleValue(const std::string& key, std::int32_t fallback);
  static bool LoadSimpleValue(const std::string& key, bool fallback);
  static double LoadSimpleValue(const std::string& key, double fallback);
  static std::int64_t LoadSimpleValue(const std::string& key, std::int64_t fallback);
  static void SaveSimpleValue(const std::string& key, const Text& value);
  static void SaveSimpleValue(const std::string& key, std::int32_t value);
  static void SaveSimpleValue(const std::string& key, bool value);
  static void SaveSimpleValue(const std::string& key, double value);
  static void SaveSimpleValue(const std::string& key, std::int64_t value);
  // A bare literal would pick the bool form: pass a Text.
  static Text LoadSimpleValue(const std::string& key, const char* fallback) = delete;
  static void SaveSimpleValue(const std::string& key, const char* value) = delete;

  // Ids joined with ";"; reading drops empty pieces. LoadList empties the list first.
  static void LoadList(const std::string& key, std::vector<std::string>& list);
  static void SaveList(const std::string& key, const std::vector<std::string>& list);

  // The acknowledgement blob: false (the list untouched) when there is none; false after an
  // error log line for a damaged one.
  static bool LoadCards(CardsSave& cardsSave);
  static void SaveCards(const CardsSave& cardsSave);

  static Text GetSaveGameVersion();
  static void SetSaveGameVersion(const Text& version);
  static std::int32_t LoadSelectedDeckSlot();
  static void SaveSelectedDeckSlot(std::int32_t slot);
  static std::int32_t GetSessionsInDay();
  static void SetSessionsInDay(std::int32_t value);
  static std::int32_t GetSessionsCount();
  static void SetSessionsCount(std::int32_t value);
  static std::int32_t GetSessionsCountInterval();
  static void SetSessionsCountInterval(std::int32_t value);
  static bool GetHasShowStarterPack();
  static void SetHasShowStarterPack(bool value);
  static bool GetHasShowArenaPack();
  static void SetHasShowArenaPack(bool value);
  static bool GetHasShowHardCurrency();
  static void SetHasShowHardCurrency(bool value);
  static bool GetHasShowSoftCurrency();
  static void SetHasShowSoftCurrency(bool value);
  static bool GetHasRateUs();
  static void SetHasRateUs(bool value);
  static std::int32_t GetHasRateUsCount();
  static void SetHasRateUsCount(std::int32_t value);
  static std::int32_t GetHasRateUsGlobalCount();
  static void SetHasRateUsGlobalCount(std::int32_t value);
  static std::int32_t GetTotalMatchesMissions();
  static void SetTotalMatchesMissions(std::int32_t value);
  static double GetFTUETime();
  static void SetFTUETime(double value);
  static bool AutofillDeck();
  static void SaveAutofillDeck(bool value);
  static bool GetFirstChangeUsername();
  static void SetFirstChangeUsername(bool value);
  static std::int64_t GetDailyMissionsResetTime();
  static void SetDailyMissionsResetTime(std::int64_t ticks);
  static std::int64_t GetWeeklyMissionsResetTime();
  static void SetWeeklyMissionsResetTime(std::int64_t ticks);
  static std::int32_t GetNotificationCount();
  static void SetNotificationCount(std::int32_t value);
  static std::int32_t GetGamesPlayedInArena();
  static void SetGamesPlayedInArena(std::int32_t value);
  static bool GetPlayedFirstNormalMatch();
  static void SavePlayedFirstNormalMatch(bool value);
  static std::int32_t GetTrophiesSinceLastOpenedMainMenu();
  static void SetTrophiesSinceLastOpenedMainMenu(std::int32_t value);
  static Text GetArenaSinceLastOpenedMainMenu();
  static void SetArenaSinceLastOpenedMainMenu(const Text& arena);
  static bool GetFeedbackChest();
  // Always stores true.
  static void SetFeedbackChest();
  static void GetTrophyRoadAvailableRewards(std::vector<std::string>& ids);
  static void SetTrophyRoadAvailableChests(const std::vector<std::string>& ids);
  static void GetXpRoadAvailableRewards(std::vector<std::string>& ids);
  static void SetXpRoadAvailableRewards(const std::vector<std::string>& ids);
  static Text GetStarSystemAvailableChest();
  static void SetStarSystemAvailableChest(const Text& chestId);
  static Text GetLanguage();
  static void SetLanguage(const Text& code);

  // The local catalogue: none when missing or unreadable (one analytics report), settingsVersion
  // "0.0.0v" then; otherwise settingsVersion becomes the record's version.
  static std::optional<LocalData> GetLocalData();
  // Stores the record under that version; on failure reports and sets "0.0.0v".
  static void SetLocalData(LocalData localData, const std::string& version);
  static List<Mission> GetMissionsLocalData();
  // Writes nothing without a local catalogue.
  static void SetMissionsLocalData(const List<Mission>& missions);

  // The preference "Build.Version".
  static void SetBuildVersion(const std::string& version);
};

}  // namespace backend
