#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/DataManager.h"
#include "client/backend/Results.h"

namespace backend {

// The player's settings, the backend-wide admin settings and the player's action lists: one of
// each in the shared data cache, read from there and sent back when the player or a tutorial
// changes the settings.
class SettingsDataManager : public DataManager<SettingsDataManager> {
 public:
  // The name shown while no settings are cached.
  static constexpr const char* DefaultUserName = "Player";
  // The card level cap while no admin settings are cached.
  static constexpr std::int32_t DefaultMaxCardLevel = 8;

  [[nodiscard]] std::shared_ptr<UserSettingsData> GetUserSettingsData() const;
  // Clears `changeName`, caches the record (replacing the earlier one) and raises
  // UserDataUpdated; an absent record changes nothing.
  void SetUserSettings(std::shared_ptr<UserSettingsData> data);
  void SetUserSettings(const std::optional<UserSettingsData>& data);

  // Fetches the settings and caches them on success.
  Async<UserSettingsResult> RefreshUserSettingsData();
  // Sends the record (its userId and changeName set first, in the record itself); an accepted
  // answer that carries the user installs the user and the returned settings. An answer that
  // cannot be read ends the future with that exception. Without a record: an Error result and
  // no request.
  Async<UserSettingsResult> EditUserSettingsAsync(std::shared_ptr<UserSettingsData> newSettings, bool changeUserName);
  // Changes the cached settings' name; a refused edit puts the earlier name back, an accepted
  // one also installs the returned action lists.
  Async<UserSettingsResult> SetUserName(const std::string& value);

  // The cached name; without settings the error line and DefaultUserName.
  [[nodiscard]] std::string GetUserName() const;
  // The flag and time getters read the cached settings; without any they give false, and the
  // zero date-time.
  [[nodiscard]] bool GetFeedbackFormCompleted() const;
  [[nodiscard]] bool GetTutorialDeckCompleted() const;
  [[nodiscard]] bool GetTutorialEquipSpellsCompleted() const;
  // One more deck-tutorial step in the cached settings, then the edit; a failed edit keeps it.
  Async<UserSettingsResult> SetTutorialDeckCompleted();
  [[nodiscard]] bool GetTutorialOpenChestCompleted() const;
  // Sets the flag in the cached settings, then the edit; a failed edit keeps it.
  Async<UserSettingsResult> SetTutorialOpenChestCompleted(bool value);
  [[nodiscard]] DateTime GetLastDailyReload() const;

  // Fetches the admin settings (an AdminSettingsResult) and caches them on success.
  Async<std::shared_ptr<const IResult>> GetAdminSettingsAsync();
  void SetAdminSettings(std::shared_ptr<AdminSettingsData> adminSettings);
  void SetAdminSettings(const std::optional<AdminSettingsData>& adminSettings);
  // None until fetched.
  [[nodiscard]] std::shared_ptr<AdminSettingsData> GetAdminSettings() const;
  // The cached admin settings' card level cap, DefaultMaxCardLevel while none are cached.
  [[nodiscard]] std::int32_t MaxCardLevel() const;

  // Fetches the player's action lists (a UserActionsResult) and caches them on success.
  Async<std::shared_ptr<const IResult>> GetUserActionsAsync();
  // Caches the record (an absent one leaves the earlier in place) and raises UserActionsUpdated
  // either way.
  void SetUserActions(std::shared_ptr<UserActionsData> userActionsData);
  void SetUserActions(const std::optional<UserActionsData>& userActionsData);
  [[nodiscard]] std::shared_ptr<UserActionsData> GetUserActions() const;
};

}  // namespace backend
