/*
 * Decides whether the player may go on past start-up, from the remote configuration and the
 * application's version. Each gate returns true to let the player through; on failure it latches a
 * flag and puts up a blocking message. The view, the configuration and the quit action come
 * through hooks, so they must be set before the gates run.
 */
#include "client/app/VersionUtils.h"

#include <optional>
#include <vector>

#include "client/app/Constants.h"
#include "client/app/RemoteConfig.h"
#include "client/app/TextParse.h"
#include "client/ui/GenericMessageView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {

// These flags are shared by both gates, so whichever message comes first also blocks the other.
bool updateMessageShown = false;
bool maintenanceMessageShown = false;

std::optional<std::string> Remote(const std::string& key) {
  const auto& source = VersionUtils::GetHooks().remoteConfig;
  const RemoteConfig* config = source ? source() : nullptr;
  return config != nullptr ? config->GetString(key) : std::nullopt;
}

GenericMessageView* MessageView() {
  const auto& source = VersionUtils::GetHooks().messageView;
  GenericMessageView* view = source ? source() : nullptr;
  if (view == nullptr) engine::Logger::LogError("VersionUtils: no message view to show the gate");
  return view;
}

}  // namespace

// Parts compare as numbers, so "1.10" is newer than "1.9". When the common parts match, the longer
// version is newer: "1.2" against "1.2.0" gives -1.
int VersionUtils::CompareVersions(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return 0;
  const auto a = SplitDroppingEmpty(first, '.');
  const auto b = SplitDroppingEmpty(second, '.');
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = ParseInt32(a[i]);
    const auto y = ParseInt32(b[i]);
    if (!x || !y) return 0;
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() > b.size() ? 1 : -1;
}

bool VersionUtils::ShowingMaintenanceOrUpdate() { return updateMessageShown || maintenanceMessageShown; }

bool VersionUtils::CheckGameVersion() {
  if (ShowingMaintenanceOrUpdate()) return false;
  const std::string latest = Remote(RemoteConfig::GAME_LATEST_VERSION).value_or(std::string());
  // A missing or empty latest version compares as 0 and therefore passes, so a failed
  // configuration fetch does not lock players out.
  if (CompareVersions(VersionSettings::ApplicationVersion(), latest) >= 0) return true;
  // Set before the view is looked up, so the gate stays closed even when there is no view to show
  // the message.
  updateMessageShown = true;
  if (GenericMessageView* view = MessageView()) {
    view->Show("GAME_UPDATE_TITLE", "GAME_UPDATE_DESCRIPTION", "GAME_UPDATE_BUTTON",
               [](GenericMessageView&) { Constants::OpenUrl(Constants::URL_StorePage()); }, false, false);
  }
  return false;
}

bool VersionUtils::CheckMaintenanceMode() {
  if (ShowingMaintenanceOrUpdate()) return false;
  const auto maintenance = Remote(RemoteConfig::MAINTENANCE_MODE);
  // Any non-empty text turns maintenance on; its content is not read, so "false" closes the gate
  // as well.
  if (!maintenance || maintenance->empty()) return true;
  maintenanceMessageShown = true;
  if (GenericMessageView* view = MessageView()) {
    view->Show("MAINTENANCE_MODE_TITLE", "MAINTENANCE_MODE_DESCRIPTION", "MAINTENANCE_MODE_BUTTON",
               [](GenericMessageView&) {
                 if (const auto& quit = GetHooks().quit) {
                   quit();
                 } else if (engine::Engine* e = engine::Engine::Current()) {
                   e->Quit();
                 }
               },
               false, false);
  }
  return false;
}

VersionUtils::Hooks& VersionUtils::GetHooks() {
  static Hooks hooks;
  return hooks;
}

void VersionUtils::ResetRun() {
  updateMessageShown = false;
  maintenanceMessageShown = false;
}

}  // namespace client
