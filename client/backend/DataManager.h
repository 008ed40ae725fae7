#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "client/backend/DataCache.h"
#include "client/backend/UserRecords.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Engine.h"

namespace backend {

// What every data manager shares: the session token in the protected credential store, the
// player's user id and the installed user record in the one data cache.
class DataManagerBase {
 public:
  static constexpr const char* TokenKey = "token";
  static constexpr const char* CachedUserIdKey = "CachedUserId";
  // The credential store's file in the persistent folder.
  static constexpr const char* CredentialsFileName = "credentials";

  [[nodiscard]] static bool HasToken();
  // The stored authorization value ("Bearer ..."), empty when none.
  [[nodiscard]] static std::string GetToken();
  static void SetToken(const std::string& token);
  static void ClearToken();

  static void SetCachedUserId(const std::string& userId);
  [[nodiscard]] static std::string GetCachedUserId();
  // The installed user's id, else the one the last run installed.
  [[nodiscard]] static std::string GetUserId();

  // None before the first sign-in of the run and after RemoveUserData.
  [[nodiscard]] static std::shared_ptr<UserData> GetUserData();
  static void RemoveUserData();
  // Installs a user record the backend returned; an absent or empty token takes the record's.
  static void SetUserData(const UserData& userData, const Text& token);

  // The one data cache of the application.
  [[nodiscard]] static DataCache& Cache() { return DataManagerCache::Instance()->Cache(); }
};

// A data manager: a lazily created, scene-surviving singleton with its own endpoint client.
template <typename T>
class DataManager : public client::SingletonBehaviour<T>, public DataManagerBase {
 public:
  [[nodiscard]] IDataProvider& Provider() { return *DataProvider; }

 protected:
  void OnInit() override {
    client::SingletonBehaviour<T>::OnInit();
    engine::Engine::Get().DontDestroyOnLoad(this->Owner());
  }

  std::unique_ptr<IDataProvider> DataProvider = std::make_unique<WebRequestsDataProvider>();
};

}  // namespace backend
