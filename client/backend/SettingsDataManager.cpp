/*
 * Serves the player's settings, the admin settings and the action lists from the shared cache, and
 * fills that cache from backend answers. Each request hands a route and the token to the provider,
 * and its continuation installs the payload before the result reaches the caller. Edits work in
 * place: the setter changes the cached record, then EditUserSettingsAsync sends that same record,
 * so getters see a change before the backend has answered. With nothing cached, getters give a
 * default or null and edits end with an error result.
 */
#include "client/backend/SettingsDataManager.h"

#include "client/backend/DataManagerUtils.h"
#include "client/backend/DebugLog.h"
#include "client/backend/RoutesUrl.h"
#include "client/shell/MetagameEvents.h"

namespace backend {
namespace {

// The answer of an edit asked without settings to send: nothing goes out.
Async<UserSettingsResult> NoSettingsToSend() {
  UserSettingsResult result;
  result.error = ErrorData("no user settings are cached", RoutesUrl::SETTINGS_PUT_EDIT);
  return Async<UserSettingsResult>::FromValue(result);
}

// Copies the record into an object of its own and turns an absent one into null. The setters
// differ on null: SetUserSettings returns early, while SetUserActions still raises its event.
template <class T>
std::shared_ptr<T> Shared(const std::optional<T>& record) {
  return record ? std::make_shared<T>(*record) : nullptr;
}

// A fetch whose payload, on success, goes to `install`; the result behind IResult.
template <class R, class Install>
Async<std::shared_ptr<const IResult>> Fetched(const Async<R>& call, Install install) {
  return call.Then([install](const R& result) {
    if (result.status == ResultType::Success) install(result);
    return std::shared_ptr<const IResult>(std::make_shared<R>(result));
  });
}

}  // namespace

std::shared_ptr<UserSettingsData> SettingsDataManager::GetUserSettingsData() const {
  return Cache().GetData<UserSettingsData>();
}

void SettingsDataManager::SetUserSettings(std::shared_ptr<UserSettingsData> data) {
  if (!data) return;
  // EditUserSettingsAsync sets the flag anew for every send, so a cached record starts without a
  // rename request left over from an earlier answer.
  data->changeName = false;
  // The cache is updated before the event, so listeners that call GetUserSettingsData find the new
  // record; data is empty after the move.
  Cache().UpdateOrAddData(std::move(data));
  if (auto* events = client::MetagameEvents::Instance()) events->UserDataUpdated.Emit();
}

void SettingsDataManager::SetUserSettings(const std::optional<UserSettingsData>& data) { SetUserSettings(Shared(data)); }

Async<UserSettingsResult> SettingsDataManager::RefreshUserSettingsData() {
  return Provider().GetUserSettings(RoutesUrl::USER_SETTINGS_GET, GetToken(), GetUserId()).Then([](const UserSettingsResult& result) {
    // Success alone is not enough, since the payload may still be absent. The lambda goes through
    // Instance() because it captures nothing.
    if (result.status == ResultType::Success && result.userSettings) Instance()->SetUserSettings(result.userSettings->settings);
    return result;
  });
}

Async<UserSettingsResult> SettingsDataManager::EditUserSettingsAsync(std::shared_ptr<UserSettingsData> newSettings,
                                                                     bool changeUserName) {
  if (!newSettings) return NoSettingsToSend();
  newSettings->userId = GetUserId();
  newSettings->changeName = changeUserName;
  return Provider().SetUserSettings(RoutesUrl::SETTINGS_PUT_EDIT, GetToken(), *newSettings).Then([](const UserSettingsResult& result) {
    if (result.status == ResultType::Success) {
      DebugLog::Log("<color=green>Edit player settings success</color>");
      // An accepted answer without userData leaves the cached settings as they were, even if it
      // carries settings.
      if (result.userSettings && result.userSettings->userData) {
        // The user goes in first, so the UserDataUpdated raised by SetUserSettings finds both
        // records renewed.
        SetUserData(*result.userSettings->userData, std::nullopt);
        Instance()->SetUserSettings(result.userSettings->settings);
      }
    } else {
      DebugLog::Log("<color=red>Edit player settings error:</color> " + result.error.response);
      // A refused name is the player's to fix, not a fault to report.
      if (result.error.code != ErrorCode::ValidationError) DataManagerUtils::LogException(result.error);
    }
    return result;
  });
}

Async<UserSettingsResult> SettingsDataManager::SetUserName(const std::string& value) {
  auto settings = GetUserSettingsData();
  if (!settings) return NoSettingsToSend();
  // Taken before the overwrite and kept as a Text, so a name that was missing is put back as
  // missing.
  Text previous = settings->userName;
  settings->userName = value;
  // Holding the record keeps it alive until the answer, and the rollback writes to this very
  // object. If the cached name was "Old" and "New" is refused, GetUserName gives "New" while the
  // request runs and "Old" afterwards.
  return EditUserSettingsAsync(settings, true).Then([settings, previous](const UserSettingsResult& result) {
    if (result.status != ResultType::Success) {
      settings->userName = previous;
    } else if (result.userSettings && result.userSettings->userActions) {
      Instance()->SetUserActions(result.userSettings->userActions);
    }
    return result;
  });
}

std::string SettingsDataManager::GetUserName() const {
  const auto settings = GetUserSettingsData();
  if (!settings) {
    DebugLog::LogError("User settings Should never be null");
    return DefaultUserName;
  }
  // Cached settings without a name give an empty string; DefaultUserName is for missing settings
  // only.
  return settings->userName.value_or("");
}

bool SettingsDataManager::GetFeedbackFormCompleted() const {
  const auto settings = GetUserSettingsData();
  return settings && settings->feedbackFormCompleted;
}

bool SettingsDataManager::GetTutorialDeckCompleted() const {
  const auto settings = GetUserSettingsData();
  return settings && settings->tutorialDeckCompleted > 0;
}

bool SettingsDataManager::GetTutorialEquipSpellsCompleted() const {
  const auto settings = GetUserSettingsData();
  // tutorialDeckCompleted is a step counter: at 1 or 2 only GetTutorialDeckCompleted is true, from
  // 3 on this one is too.
  return settings && settings->tutorialDeckCompleted > 2;
}

Async<UserSettingsResult> SettingsDataManager::SetTutorialDeckCompleted() {
  auto settings = GetUserSettingsData();
  if (!settings) return NoSettingsToSend();
  settings->tutorialDeckCompleted += 1;
  return EditUserSettingsAsync(settings, false);
}

bool SettingsDataManager::GetTutorialOpenChestCompleted() const {
  const auto settings = GetUserSettingsData();
  return settings && settings->tutorialOpenChestCompleted;
}

Async<UserSettingsResult> SettingsDataManager::SetTutorialOpenChestCompleted(bool value) {
  auto settings = GetUserSettingsData();
  if (!settings) return NoSettingsToSend();
  settings->tutorialOpenChestCompleted = value;
  return EditUserSettingsAsync(settings, false);
}

DateTime SettingsDataManager::GetLastDailyReload() const {
  const auto settings = GetUserSettingsData();
  return settings ? settings->lastDailyReload : DateTime{};
}

Async<std::shared_ptr<const IResult>> SettingsDataManager::GetAdminSettingsAsync() {
  return Fetched(Provider().GetAdminSettings(RoutesUrl::ADMIN_SETTINGS_GET, GetToken()),
                 [](const AdminSettingsResult& result) { Instance()->SetAdminSettings(result.adminSettings); });
}

void SettingsDataManager::SetAdminSettings(std::shared_ptr<AdminSettingsData> adminSettings) {
  Cache().UpdateOrAddData(std::move(adminSettings));
}

void SettingsDataManager::SetAdminSettings(const std::optional<AdminSettingsData>& adminSettings) {
  SetAdminSettings(Shared(adminSettings));
}

std::shared_ptr<AdminSettingsData> SettingsDataManager::GetAdminSettings() const {
  return Cache().GetData<AdminSettingsData>();
}

std::int32_t SettingsDataManager::MaxCardLevel() const {
  const auto admin = GetAdminSettings();
  return admin ? admin->maxLevelOfCards : DefaultMaxCardLevel;
}

Async<std::shared_ptr<const IResult>> SettingsDataManager::GetUserActionsAsync() {
  return Fetched(Provider().GetUserActionsByUser(RoutesUrl::USER_ACTIONS_GET_BY_USER_ID, GetToken()),
                 [](const UserActionsResult& result) { Instance()->SetUserActions(result.userActionsData); });
}

void SettingsDataManager::SetUserActions(std::shared_ptr<UserActionsData> userActionsData) {
  Cache().UpdateOrAddData(std::move(userActionsData));
  // Raised even when null came in, so a listener may find the earlier lists, or null from
  // GetUserActions if none were ever cached.
  if (auto* events = client::MetagameEvents::Instance()) events->UserActionsUpdated.Emit();
}

void SettingsDataManager::SetUserActions(const std::optional<UserActionsData>& userActionsData) {
  SetUserActions(Shared(userActionsData));
}

std::shared_ptr<UserActionsData> SettingsDataManager::GetUserActions() const {
  return Cache().GetData<UserActionsData>();
}

}  // namespace backend
