#include "client/backend/StagesData.h"

#include "client/backend/DataManager.h"

namespace backend {

std::string GetCurrentArenaId() {
  const auto user = DataManagerBase::GetUserData();
  // The admin settings as SettingsDataManager caches them.
  const auto admin = DataManagerBase::Cache().GetData<AdminSettingsData>();
  if (!user || !admin) return "";
  if (user->trophies >= admin->capTrophies) return admin->coliseumId.value_or("");
  return user->currentArena.value_or("");
}

}  // namespace backend
