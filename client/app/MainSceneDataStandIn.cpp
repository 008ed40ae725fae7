#include "client/app/MainSceneDataStandIn.h"

#include "client/backend/DataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/WebRequestsDataProvider.h"

namespace client {
namespace {

using backend::DataManagerBase;
using backend::RoutesUrl;
using ResultPtr = std::shared_ptr<const backend::IResult>;

backend::WebRequestsDataProvider& Provider() {
  static backend::WebRequestsDataProvider provider;
  return provider;
}

// The call's result behind IResult; on success its payload goes to `store`.
template <class R, class Store>
MainSceneDataStandIn::Call Keep(const web::Future<R>& call, Store store) {
  return call.Then([store](const R& result) -> ResultPtr {
    auto copy = std::make_shared<R>(result);
    if (copy->status == backend::ResultType::Success && copy->PayloadSlot()) store(*copy->PayloadSlot());
    return copy;
  });
}

}  // namespace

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
  if (!user || !admin) return true;
  return user->trophies >= admin->capTrophies;
}

MainSceneDataStandIn::Call MainSceneDataStandIn::RefreshTokenAsync() {
  return Keep(Provider().PostRefreshToken(RoutesUrl::USERS_POST_REFRESH_TOKEN, DataManagerBase::GetToken(), authData),
              [](const backend::RefreshTokenData& data) {
                if (data.user) DataManagerBase::SetUserData(*data.user, std::nullopt);
                backend::SettingsDataManager::Instance()->SetUserSettings(data.settings);
              });
}

}  // namespace client
