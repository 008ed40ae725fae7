/*
 * Picks the current arena id from the installed user and the admin settings; trophies exactly
 * equal to `capTrophies` already select `coliseumId`.
 */
#include "client/backend/StagesData.h"

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"

namespace backend {

std::string GetCurrentArenaId() {
  const auto user = DataManagerBase::GetUserData();
  const auto admin = SettingsDataManager::Instance()->GetAdminSettings();
  if (!user || !admin) return "";
  if (user->trophies >= admin->capTrophies) return admin->coliseumId.value_or("");
  return user->currentArena.value_or("");
}

}  // namespace backend
