/*
 * Copies four catalogues from their managers into the save game and puts them back on a later run
 * if the version key still matches. LoadLocalData and SaveLocalData test the same key in opposite
 * senses: one works when it is unchanged, the other when it has changed. The key is built from
 * Environment() and the cached admin settings, so both must be in place before either call.
 */
#include "client/backend/DataManagerLocalCache.h"

#include <memory>
#include <optional>

#include "client/backend/CardsDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/backend/XpRoadDataManager.h"

namespace backend {
namespace {

template <class T>
std::shared_ptr<T> Shared(const std::optional<T>& record) {
  return record ? std::make_shared<T>(*record) : nullptr;
}

// An absent catalogue becomes nullopt in the saved record; Shared turns that back into null.
template <class T>
std::optional<T> Copy(const std::shared_ptr<T>& record) {
  return record ? std::optional<T>(*record) : std::nullopt;
}

}  // namespace

std::string& DataManagerLocalCache::Environment() {
  static std::string environment;
  return environment;
}

DataCache& DataManagerLocalCache::Cache() { return DataManagerCache::Instance()->Cache(); }

// With environment "dev" and version "12" the key is "dev12".
std::string DataManagerLocalCache::GetVersion() {
  const auto admin = Cache().GetData<AdminSettingsData>();
  return Environment() + (admin ? admin->version.value_or("") : "");
}

bool DataManagerLocalCache::CheckIsNewVersion() {
  const Text& remembered = SaveGameManager::settingsVersion;
  // Nothing remembered counts as new, so such a run loads nothing and may save.
  return !remembered || *remembered != GetVersion();
}

void DataManagerLocalCache::LoadLocalData() {
  const auto local = SaveGameManager::GetLocalData();
  if (!local || CheckIsNewVersion()) return;
  CardsDataManager::Instance()->SetCardsRequirementConfigData(Shared(local->cardsRequirementsData));
  CardsDataManager::Instance()->SetCardsReferencesData(Shared(local->cardsReferencesData));
  TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(Shared(local->trophyRoadData));
  XpRoadDataManager::Instance()->SetXpRoadData(Shared(local->xpRoadData));
}

void DataManagerLocalCache::SaveLocalData() {
  // A catalogue that changed under the same key is not written again.
  if (!CheckIsNewVersion()) return;
  // Read once, so the record and the key passed to SetLocalData agree.
  const std::string version = GetVersion();
  LocalData local;
  local.version = version;
  local.cardsRequirementsData = Copy(CardsDataManager::Instance()->GetCardRequirementConfigData());
  local.cardsReferencesData = Copy(CardsDataManager::Instance()->GetCardReferencesData());
  local.trophyRoadData = Copy(TrophyRoadDataManager::Instance()->GetTrophyRoadData());
  local.xpRoadData = Copy(XpRoadDataManager::Instance()->GetXpRoadData());
  // Missions kept in the file before are dropped.
  local.currentMissions.emplace();
  SaveGameManager::SetLocalData(std::move(local), version);
  SaveGameManager::SetHasRateUsCount(0);
}

}  // namespace backend
