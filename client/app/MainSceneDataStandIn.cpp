/*
 * Answers both questions afresh from the data managers' cached records on each call and keeps no
 * copy of them.
 */
#include "client/app/MainSceneDataStandIn.h"

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"

namespace client {
using backend::DataManagerBase;

MainSceneDataStandIn& MainSceneDataStandIn::Get() {
  static MainSceneDataStandIn data;
  return data;
}

bool MainSceneDataStandIn::HaveLoginData() {
  auto* settings = backend::SettingsDataManager::Instance();
  return settings->GetAdminSettings() != nullptr && settings->GetUserActions() != nullptr;
}

bool MainSceneDataStandIn::InColiseum() {
  const auto user = DataManagerBase::GetUserData();
  const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings();
  // With both records present, a cap of 5000 makes 5000 trophies count and 4999 not.
  if (!user || !admin) return true;
  return user->trophies >= admin->capTrophies;
}

}  // namespace client
