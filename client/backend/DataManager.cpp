/*
 * Keeps the player's session: the authorization token in the credential store, the user id in the
 * preferences and the user record in the DataCache. SetUserData refreshes all three and announces
 * the change to listeners and to the achievements hook. The record lives in memory while the id is
 * also kept in the preferences, so GetUserId falls back on that id until a user is installed.
 */
#include "client/backend/DataManager.h"

#include <optional>

#include "client/backend/AppPreferences.h"
#include "client/backend/DebugLog.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/ShellHooks.h"
#include "client/shell/ActionExtensions.h"
#include "client/shell/Extensions.h"
#include "client/shell/MetagameEvents.h"
#include "platform/engine/CredentialStore.h"

namespace backend {
namespace {

// The credential store of the current persistent folder, opened on first use; a legacy token
// in the preferences moves into it then.
engine::CredentialStore& Credentials() {
  static std::unique_ptr<engine::CredentialStore> store;
  const std::filesystem::path file = client::PathUtils::GetPersistentPath(DataManagerBase::CredentialsFileName);
  // Reopened when the persistent path changes, so the token is not read from the earlier folder's
  // file.
  if (!store || store->File() != file) {
    store = std::make_unique<engine::CredentialStore>(file);
    if (AppPreferences::HasKey(DataManagerBase::TokenKey)) {
      // Stored before the key is deleted, so a throw here leaves the old copy in the preferences.
      store->Set(DataManagerBase::TokenKey, AppPreferences::GetString(DataManagerBase::TokenKey));
      AppPreferences::DeleteKey(DataManagerBase::TokenKey);
    }
  }
  return *store;
}

}  // namespace

ShellHooks& ShellHooks::Get() {
  static ShellHooks hooks;
  return hooks;
}

void DataManagerCache::OnInit() {
  client::SingletonBehaviour<DataManagerCache>::OnInit();
  engine::Engine::Get().DontDestroyOnLoad(Owner());
}

bool DataManagerBase::HasToken() { return Credentials().Has(TokenKey); }
std::string DataManagerBase::GetToken() { return Credentials().Get(TokenKey).value_or(""); }
void DataManagerBase::SetToken(const std::string& token) { Credentials().Set(TokenKey, token); }
void DataManagerBase::ClearToken() { Credentials().Delete(TokenKey); }

void DataManagerBase::SetCachedUserId(const std::string& userId) { AppPreferences::SetString(CachedUserIdKey, userId); }
std::string DataManagerBase::GetCachedUserId() { return AppPreferences::GetString(CachedUserIdKey); }

std::string DataManagerBase::GetUserId() {
  // A record without an id gives an empty string, not the cached id.
  if (const auto user = GetUserData()) return user->_id.value_or("");
  return GetCachedUserId();
}

std::shared_ptr<UserData> DataManagerBase::GetUserData() { return Cache().GetData<UserData>(); }

void DataManagerBase::RemoveUserData() {
  // The stored token stays; ClearToken removes that.
  Cache().RemoveData<UserData>();
  SetCachedUserId("");
}

void DataManagerBase::SetUserData(const UserData& userData, const Text& token) {
  std::string session = token.value_or("");
  // The argument wins over the record's own token. Either must come without the prefix, which is
  // added below: "abc" is stored as "Bearer abc".
  if (session.empty()) session = userData.token.value_or("");
  const std::string id = userData._id.value_or("");
  DebugLog::Log("<color=yellow>UserId:</color> " + id);
  if (userData.lastLogin == userData.firstLogin) {
    DebugLog::Log("First login");
    SaveGameManager::SetSessionsInDay(1);
    SaveGameManager::SetHasShowSoftCurrency(false);
    SaveGameManager::SetHasShowHardCurrency(false);
    SaveGameManager::SetHasShowStarterPack(false);
  }
  // No token at all: the stored one stays rather than "Bearer " alone.
  if (!session.empty()) SetToken("Bearer " + session);
  // The record goes in before the event, so a listener that calls GetUserData gets the new one. It
  // is a new object: pointers handed out earlier keep the old record.
  Cache().UpdateOrAddData(std::make_shared<UserData>(userData));
  if (auto* events = client::MetagameEvents::Instance()) events->UserDataUpdated.Emit();
  SetCachedUserId(id);
  Services::ActionExtensions::SafeInvoke(ShellHooks::Get().synchronizeAchievements);
}

}  // namespace backend
