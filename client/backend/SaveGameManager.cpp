/*
 * Keeps local state in two main places: a keyed file of simple values and a MessagePack snapshot
 * of LocalData. The typed getters and setters go through LoadSimpleValue and SaveSimpleValue to
 * one cached DictionaryFile, which is saved after each change. Lists and cards are first packed
 * into a single text value. The snapshot isn't cached: GetLocalData reads it from disk each time
 * and sets settingsVersion to the version found, or to NoSettingsVersion when there is none to
 * use. Init wipes both files on a version mismatch, so it has to run before values that should
 * last are saved.
 */
#include "client/backend/SaveGameManager.h"

#include <nettle/base64.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "client/backend/Analytics.h"
#include "client/backend/AppPreferences.h"
#include "client/shell/Extensions.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Logger.h"

namespace backend {
namespace {

constexpr const char* CardsKey = "Cards";
// Eight bytes of AssetGuid and one of Acknowledged. Values already stored use this size, so
// changing it makes them unreadable unless the save version changes too.
constexpr std::size_t CardEntryBytes = 9;

// Empty means not loaded yet. Emptying it is how Reset and ClearSaveGame make the next File() call
// read from disk again.
std::optional<DictionaryFile>& Loaded() {
  static std::optional<DictionaryFile> file;
  return file;
}

// "Savegame", loaded (or created) on first use and again when the persistent folder changed.
DictionaryFile& File() {
  auto& file = Loaded();
  const std::string path = DictionaryFile::GetPath(SaveGameManager::SaveGameFileName);
  if (!file || file->FilePath() != path) {
    file = DictionaryFile::Load(SaveGameManager::SaveGameFileName, true);
    // The key was refused (logged): the values live in memory for this run only.
    if (!file) file.emplace(SaveGameManager::SaveGameFileName, path);
  }
  // The reference points into the cache, so it must not be kept across Reset or ClearSaveGame;
  // call File() again instead.
  return *file;
}

std::string LocalDataPath() { return client::PathUtils::GetPersistentPath(SaveGameManager::LocalDataFileName); }

// Writing can fail by a false result or by an exception from the encoding. Both are logged and
// come back as false, so callers have one case to handle, which they do by resetting
// settingsVersion.
bool WriteLocalData(const LocalData& localData) {
  try {
    if (!engine::WriteFileAtomically(LocalDataPath(), ToMessagePack(localData), {.temporarySuffix = ".temp"})) {
      AnalyticsBridge::LogException(std::string("SaveGameManager: cannot write ") + SaveGameManager::LocalDataFileName);
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    AnalyticsBridge::LogException(std::string("SaveGameManager: cannot encode the local data: ") + error.what());
    return false;
  }
}

// Appends the value's bytes lowest first on either kind of machine, so the stored form doesn't
// depend on the processor. The 32-bit count 2 becomes 02 00 00 00.
template <class N>
void PutLittleEndian(std::string& out, N value) {
  std::uint8_t bytes[sizeof(N)];
  std::memcpy(bytes, &value, sizeof(N));
  if constexpr (std::endian::native == std::endian::big) std::reverse(std::begin(bytes), std::end(bytes));
  out.append(reinterpret_cast<const char*>(bytes), sizeof(N));
}

// The caller must have checked that sizeof(N) bytes exist from at onwards. The copy through memcpy
// matters because card entries are nine bytes long, so their numbers often sit at unaligned
// offsets.
template <class N>
N GetLittleEndian(const std::string& in, std::size_t at) {
  std::uint8_t bytes[sizeof(N)];
  std::memcpy(bytes, in.data() + at, sizeof(N));
  if constexpr (std::endian::native == std::endian::big) std::reverse(std::begin(bytes), std::end(bytes));
  N value{};
  std::memcpy(&value, bytes, sizeof(N));
  return value;
}

std::string EncodeBase64(const std::string& bytes) {
  // The raw length counts padding but no terminator. One card makes 4 + 9 = 13 bytes, which encode
  // to 20 characters.
  std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(text.data(), bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  return text;
}

// Returns nothing for text with a bad length, a foreign character or wrong padding, so a damaged
// value is never handed on half decoded.
std::optional<std::string> DecodeBase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes(BASE64_DECODE_LENGTH(text.size()), '\0');
  base64_decode_ctx context;
  base64_decode_init(&context);
  std::size_t length = bytes.size();
  if (base64_decode_update(&context, &length, reinterpret_cast<std::uint8_t*>(bytes.data()), text.size(), text.data()) != 1 ||
      base64_decode_final(&context) != 1) {
    return std::nullopt;
  }
  // The buffer was sized for the largest possible result, so it is cut to the decoded length. For
  // 20 characters it has 15 bytes, of which a single card uses 13.
  bytes.resize(length);
  return bytes;
}

}  // namespace

// Leaves AssetGuid and Acknowledged as they are, so the entry still belongs to the same card and
// can be found by TryGetCard.
void CardSave::ResetSave() {
  Level = 0;
  Experience = 0;
  Rarity = MetagameCard::CardRarity::COMMON;
  requiredUpgradeExperience = 0;
  requiredUpgradeGold = 0;
  _id.clear();
  _cardRewardID.clear();
  referenceCardId.clear();
}

// Scans in list order, so the first of any duplicates wins. The output is overwritten even on a
// miss, with a default card, so earlier contents don't survive a failed lookup.
bool CardsSave::TryGetCard(std::uint64_t assetGuid, CardSave& card) const {
  for (const auto& entry : Cards) {
    if (entry.AssetGuid == assetGuid) {
      card = entry;
      return true;
    }
  }
  card = CardSave{};
  return false;
}

void SaveGameManager::Init() {
  // A save that has never had a version yields a null Text, which differs from CurrentVersion, so
  // it is cleared as well. The version is written after the clearing, which would otherwise delete
  // it.
  if (GetSaveGameVersion() != Text(CurrentVersion)) ClearSaveGame();
  SetSaveGameVersion(CurrentVersion);
}

void SaveGameManager::ClearSaveGame() {
  DictionaryFile::Delete(SaveGameFileName);
  ClearLocalCache();
  // Without this the old values would stay in memory, and the next SaveSimpleValue would write
  // them back to the deleted file.
  Loaded().reset();
}

void SaveGameManager::ClearLocalCache() {
  std::error_code error;
  // The error code overload keeps a failed removal from throwing, and a file that doesn't exist is
  // no error.
  std::filesystem::remove(LocalDataPath(), error);
}

// Drops only the copy in memory; the file on disk stays and is loaded again on the next access.
void SaveGameManager::Reset() { Loaded().reset(); }

// The fallback's type picks the overload, and so the type that is read. A bare string literal
// would convert to bool before Text, which is why callers write Text("").
Text SaveGameManager::LoadSimpleValue(const std::string& key, const Text& fallback) {
  return File().GetString(key, fallback);
}
std::int32_t SaveGameManager::LoadSimpleValue(const std::string& key, std::int32_t fallback) {
  return File().GetInt(key, fallback);
}
bool SaveGameManager::LoadSimpleValue(const std::string& key, bool fallback) { return File().GetBool(key, fallback); }
double SaveGameManager::LoadSimpleValue(const std::string& key, double fallback) {
  return File().GetDouble(key, fallback);
}
std::int64_t SaveGameManager::LoadSimpleValue(const std::string& key, std::int64_t fallback) {
  return File().GetLong(key, fallback);
}

// Each call saves the file, so a run of setters costs one save apiece.
void SaveGameManager::SaveSimpleValue(const std::string& key, const Text& value) {
  File().SetString(key, value);
  File().Save();
}
void SaveGameManager::SaveSimpleValue(const std::string& key, std::int32_t value) {
  File().SetInt(key, value);
  File().Save();
}
void SaveGameManager::SaveSimpleValue(const std::string& key, bool value) {
  File().SetBool(key, value);
  File().Save();
}
void SaveGameManager::SaveSimpleValue(const std::string& key, double value) {
  File().SetDouble(key, value);
  File().Save();
}
void SaveGameManager::SaveSimpleValue(const std::string& key, std::int64_t value) {
  File().SetLong(key, value);
  File().Save();
}

// Splits the text at ';' and drops empty pieces, so "a;;b;" gives "a" and "b". A missing key and
// an empty text both give an empty list, and whatever the caller had in the list is cleared.
void SaveGameManager::LoadList(const std::string& key, std::vector<std::string>& list) {
  list.clear();
  const std::string text = LoadSimpleValue(key, Text("")).value_or("");
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) list.push_back(text.substr(start, end - start));
    // Steps past the separator. After the last piece this is size + 1, which ends the loop: for
    // "a;b" start goes 0, 2, 4.
    start = end + 1;
  }
}

// Items must not contain ';', since LoadList would split them, and empty items don't come back. An
// empty list is stored as empty text.
void SaveGameManager::SaveList(const std::string& key, const std::vector<std::string>& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += ';';
    text += list[i];
  }
  SaveSimpleValue(key, Text(std::move(text)));
}

// On any false return cardsSave is left untouched, because all checks come before the first write
// to it.
bool SaveGameManager::LoadCards(CardsSave& cardsSave) {
  // Asked before the load below, because loading creates the file when it is missing.
  const bool existed = DictionaryFile::Exists(SaveGameFileName);
  const std::string text = LoadSimpleValue(CardsKey, Text("")).value_or("");
  if (!existed || text.empty()) return false;
  const auto bytes = DecodeBase64(text);
  if (!bytes) {
    engine::Logger::LogError("SaveGameManager.LoadCards: the \"Cards\" value is not Base64");
    return false;
  }
  // Also keeps the size - 4 in the next check from wrapping below zero.
  if (bytes->size() < 4) {
    engine::Logger::LogError("SaveGameManager.LoadCards: the \"Cards\" value has no count");
    return false;
  }
  const auto count = GetLittleEndian<std::int32_t>(*bytes, 0);
  // Dividing avoids the overflow that count times nine could cause. With 22 bytes, 18 / 9 = 2
  // entries fit, so a count of 3 is refused. The sign is tested first because the cast would turn
  // a negative count into a huge one.
  if (count < 0 || (bytes->size() - 4) / CardEntryBytes < static_cast<std::size_t>(count)) {
    engine::Logger::LogError("SaveGameManager.LoadCards: the \"Cards\" value holds " + std::to_string(bytes->size()) +
                             " bytes for " + std::to_string(count) + " entries");
    return false;
  }
  const auto n = static_cast<std::size_t>(count);
  // Grows the list but doesn't shrink it yet. Entries already present are reused, and only their
  // AssetGuid and Acknowledged are replaced.
  if (cardsSave.Cards.size() < n) cardsSave.Cards.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Entry 1 starts at 4 + 9 = 13, with its identifier in bytes 13 to 20 and its flag in byte 21.
    const std::size_t at = 4 + i * CardEntryBytes;
    cardsSave.Cards[i].AssetGuid = GetLittleEndian<std::uint64_t>(*bytes, at);
    cardsSave.Cards[i].Acknowledged = (*bytes)[at + 8] != 0;
  }
  // Drops leftover entries when the caller's list was longer than the saved one.
  cardsSave.Cards.resize(n);
  return true;
}

// Stores only the identifier and the flag of each card; levels, experience and costs are not kept.
// An empty list still writes its count of 0, so LoadCards then returns true with no cards, unlike
// when nothing was saved.
void SaveGameManager::SaveCards(const CardsSave& cardsSave) {
  std::string bytes;
  bytes.reserve(4 + cardsSave.Cards.size() * CardEntryBytes);
  PutLittleEndian(bytes, static_cast<std::int32_t>(cardsSave.Cards.size()));
  for (const auto& card : cardsSave.Cards) {
    PutLittleEndian(bytes, card.AssetGuid);
    bytes.push_back(card.Acknowledged ? '\1' : '\0');
  }
  SaveSimpleValue(CardsKey, Text(EncodeBase64(bytes)));
}

// Not a plain getter: a version found in the preferences is moved into the save file first and
// replaces the one there. The preference is deleted, so the move happens once.
Text SaveGameManager::GetSaveGameVersion() {
  if (AppPreferences::HasKey(SaveGameVersionKey)) {
    const std::string legacy = AppPreferences::GetString(SaveGameVersionKey);
    AppPreferences::DeleteKey(SaveGameVersionKey);
    SetSaveGameVersion(legacy);
  }
  return LoadSimpleValue(SaveGameVersionKey, Text());
}
void SaveGameManager::SetSaveGameVersion(const Text& version) { SaveSimpleValue(SaveGameVersionKey, version); }

std::int32_t SaveGameManager::LoadSelectedDeckSlot() { return LoadSimpleValue("SelectedDeck", 0); }
void SaveGameManager::SaveSelectedDeckSlot(std::int32_t slot) { SaveSimpleValue("SelectedDeck", slot); }
std::int32_t SaveGameManager::GetSessionsInDay() { return LoadSimpleValue("SessionsInDay", 0); }
void SaveGameManager::SetSessionsInDay(std::int32_t value) { SaveSimpleValue("SessionsInDay", value); }
std::int32_t SaveGameManager::GetSessionsCount() { return LoadSimpleValue("SessionsCount", 0); }
void SaveGameManager::SetSessionsCount(std::int32_t value) { SaveSimpleValue("SessionsCount", value); }
std::int32_t SaveGameManager::GetSessionsCountInterval() { return LoadSimpleValue("SessionsCountInterval", 0); }
void SaveGameManager::SetSessionsCountInterval(std::int32_t value) { SaveSimpleValue("SessionsCountInterval", value); }
bool SaveGameManager::GetHasShowStarterPack() { return LoadSimpleValue("ShopStarterPack", false); }
void SaveGameManager::SetHasShowStarterPack(bool value) { SaveSimpleValue("ShopStarterPack", value); }
bool SaveGameManager::GetHasShowArenaPack() { return LoadSimpleValue("ShopArenaPack", false); }
void SaveGameManager::SetHasShowArenaPack(bool value) { SaveSimpleValue("ShopArenaPack", value); }
bool SaveGameManager::GetHasShowHardCurrency() { return LoadSimpleValue("ShopHardCurrency", false); }
void SaveGameManager::SetHasShowHardCurrency(bool value) { SaveSimpleValue("ShopHardCurrency", value); }
bool SaveGameManager::GetHasShowSoftCurrency() { return LoadSimpleValue("ShopSoftCurrency", false); }
void SaveGameManager::SetHasShowSoftCurrency(bool value) { SaveSimpleValue("ShopSoftCurrency", value); }
bool SaveGameManager::GetHasRateUs() { return LoadSimpleValue("RateUs", false); }
void SaveGameManager::SetHasRateUs(bool value) { SaveSimpleValue("RateUs", value); }
std::int32_t SaveGameManager::GetHasRateUsCount() { return LoadSimpleValue("RateUsCount", 0); }
void SaveGameManager::SetHasRateUsCount(std::int32_t value) { SaveSimpleValue("RateUsCount", value); }
std::int32_t SaveGameManager::GetHasRateUsGlobalCount() { return LoadSimpleValue("RateUsGlobalCount", 0); }
void SaveGameManager::SetHasRateUsGlobalCount(std::int32_t value) { SaveSimpleValue("RateUsGlobalCount", value); }
std::int32_t SaveGameManager::GetTotalMatchesMissions() { return LoadSimpleValue("TotalMatches", 0); }
void SaveGameManager::SetTotalMatchesMissions(std::int32_t value) { SaveSimpleValue("TotalMatches", value); }
// Gives 1.0 until a time is stored. The key is spelled "FUTETime" in both getter and setter, and
// correcting it would lose stored values.
double SaveGameManager::GetFTUETime() { return LoadSimpleValue("FUTETime", 1.0); }
void SaveGameManager::SetFTUETime(double value) { SaveSimpleValue("FUTETime", value); }
// Unlike the other flags here, this one is true until it has been saved as false.
bool SaveGameManager::AutofillDeck() { return LoadSimpleValue("AutofillDeck", true); }
void SaveGameManager::SaveAutofillDeck(bool value) { SaveSimpleValue("AutofillDeck", value); }
bool SaveGameManager::GetFirstChangeUsername() { return LoadSimpleValue("FirstChangeUsername", false); }
void SaveGameManager::SetFirstChangeUsername(bool value) { SaveSimpleValue("FirstChangeUsername", value); }
std::int64_t SaveGameManager::GetDailyMissionsResetTime() {
  // The explicit 64-bit zero is needed: a plain 0 would pick the 32-bit overload.
  return LoadSimpleValue("DailyMissionsResetTime", std::int64_t{0});
}
void SaveGameManager::SetDailyMissionsResetTime(std::int64_t ticks) { SaveSimpleValue("DailyMissionsResetTime", ticks); }
std::int64_t SaveGameManager::GetWeeklyMissionsResetTime() {
  return LoadSimpleValue("WeeklyMissionsResetTime", std::int64_t{0});
}
void SaveGameManager::SetWeeklyMissionsResetTime(std::int64_t ticks) {
  SaveSimpleValue("WeeklyMissionsResetTime", ticks);
}
std::int32_t SaveGameManager::GetNotificationCount() { return LoadSimpleValue("NotificationCount", 0); }
void SaveGameManager::SetNotificationCount(std::int32_t value) {
  engine::Logger::Log("Notifications: SetNotificationCount " + std::to_string(value));
  SaveSimpleValue("NotificationCount", value);
}
// The key says "GamePlayedInArena", without the plural of the method names, and existing saves
// depend on it.
std::int32_t SaveGameManager::GetGamesPlayedInArena() { return LoadSimpleValue("GamePlayedInArena", 0); }
void SaveGameManager::SetGamesPlayedInArena(std::int32_t value) {
  engine::Logger::Log("GamesPlayedInArena: " + std::to_string(value));
  SaveSimpleValue("GamePlayedInArena", value);
}
bool SaveGameManager::GetPlayedFirstNormalMatch() { return LoadSimpleValue("PlayedFirstNormalMatch", false); }
void SaveGameManager::SavePlayedFirstNormalMatch(bool value) { SaveSimpleValue("PlayedFirstNormalMatch", value); }
std::int32_t SaveGameManager::GetTrophiesSinceLastOpenedMainMenu() {
  return LoadSimpleValue("TrophiesSinceLastOpenedMainMenu", 0);
}
void SaveGameManager::SetTrophiesSinceLastOpenedMainMenu(std::int32_t value) {
  SaveSimpleValue("TrophiesSinceLastOpenedMainMenu", value);
}
Text SaveGameManager::GetArenaSinceLastOpenedMainMenu() { return LoadSimpleValue("ArenaSinceLastOpenedMainMenu", Text()); }
void SaveGameManager::SetArenaSinceLastOpenedMainMenu(const Text& arena) {
  SaveSimpleValue("ArenaSinceLastOpenedMainMenu", arena);
}
bool SaveGameManager::GetFeedbackChest() { return LoadSimpleValue("FeedbackChest", false); }
// Can only switch the flag on; it goes back to false when the save is cleared.
void SaveGameManager::SetFeedbackChest() { SaveSimpleValue("FeedbackChest", true); }
// Reads what SetTrophyRoadAvailableChests stores: the two names differ, but the key is the same.
void SaveGameManager::GetTrophyRoadAvailableRewards(std::vector<std::string>& ids) {
  LoadList("TrophyRoad.AvailableChests", ids);
}
void SaveGameManager::SetTrophyRoadAvailableChests(const std::vector<std::string>& ids) {
  SaveList("TrophyRoad.AvailableChests", ids);
}
void SaveGameManager::GetXpRoadAvailableRewards(std::vector<std::string>& ids) { LoadList("XpRoad.AvailableRewards", ids); }
void SaveGameManager::SetXpRoadAvailableRewards(const std::vector<std::string>& ids) {
  SaveList("XpRoad.AvailableRewards", ids);
}
Text SaveGameManager::GetStarSystemAvailableChest() { return LoadSimpleValue("StarSystem.AvailableChest", Text()); }
void SaveGameManager::SetStarSystemAvailableChest(const Text& chestId) {
  SaveSimpleValue("StarSystem.AvailableChest", chestId);
}
Text SaveGameManager::GetLanguage() { return LoadSimpleValue("Language", Text()); }
void SaveGameManager::SetLanguage(const Text& code) { SaveSimpleValue("Language", code); }

// Reads and decodes the file on every call and changes settingsVersion as a side effect. It is
// reset first, so that each early return leaves it at NoSettingsVersion.
std::optional<LocalData> SaveGameManager::GetLocalData() {
  settingsVersion = NoSettingsVersion;
  const std::string path = LocalDataPath();
  std::error_code error;
  // A missing file is a normal case and isn't logged, whereas failing to open, read or decode an
  // existing one is.
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WireError("cannot open the file");
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw WireError("cannot read the file");
    LocalData localData = FromMessagePack<LocalData>(bytes);
    // Set only once decoding has succeeded, so the version always belongs to data that could be
    // read.
    settingsVersion = localData.version;
    return localData;
  } catch (const std::exception& failure) {
    AnalyticsBridge::LogException(std::string("SaveGameManager.GetLocalData: ") + failure.what());
    return std::nullopt;
  }
}

// The version argument overrides the one inside localData, so the file and settingsVersion agree.
void SaveGameManager::SetLocalData(LocalData localData, const std::string& version) {
  settingsVersion = version;
  localData.version = version;
  // After a failed write the new version can't be counted on to be on disk, so it is withdrawn.
  if (!WriteLocalData(localData)) settingsVersion = NoSettingsVersion;
}

// Null when there is no readable snapshot, and also when the snapshot's own list is null. The list
// is moved out, as the decoded copy is dropped here anyway.
List<Mission> SaveGameManager::GetMissionsLocalData() {
  auto localData = GetLocalData();
  if (!localData) return std::nullopt;
  return std::move(localData->currentMissions);
}

// Reads the whole snapshot, replaces the missions and writes it back, so the other fields and the
// version stay as they were on disk.
void SaveGameManager::SetMissionsLocalData(const List<Mission>& missions) {
  auto localData = GetLocalData();
  // Without a readable snapshot nothing is written, so the missions are not stored and no partial
  // snapshot is created.
  if (!localData) return;
  localData->currentMissions = missions;
  if (!WriteLocalData(*localData)) settingsVersion = NoSettingsVersion;
}

// Kept in the preferences and not in the save file, so ClearSaveGame doesn't remove it.
void SaveGameManager::SetBuildVersion(const std::string& version) { AppPreferences::SetString(BuildVersionKey, version); }

}  // namespace backend
