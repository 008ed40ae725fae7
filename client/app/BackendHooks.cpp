/*
 * Connects the backend layer to the running application by filling the backend::ShellHooks table
 * with closures. The closures that need application parts share one read-only BackendShell and
 * call its finder when the hook fires, so views and scenes may come and go after installation. A
 * missing part makes a hook do nothing or give a neutral answer. RemoveBackendHooks must run
 * before the things the finders refer to are gone.
 */
#include "client/app/BackendHooks.h"

#include <memory>
#include <string>

#include "client/app/InternetConnection.h"
#include "client/app/StandIns.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "client/backend/ShellHooks.h"
#include "client/localization/Localization.h"
#include "client/session/MatchManager.h"
#include "client/shell/Scene.h"
#include "client/ui/GenericMessageView.h"
#include "client/ui/Overlays.h"
#include "platform/engine/Task.h"

namespace client {
namespace {

// The message box's awaitable form as the backend layer awaits it.
engine::Task<> ShowMessageInto(GenericMessageView* box, std::string title, std::string description, std::string button,
                               bool tapOutsideClose, bool withBackground, web::Future<bool> done) {
  // The texts are parameters by value, so the coroutine owns them while the box is open; the
  // references the hook was called with may have ended by then.
  const bool confirmed = co_await box->ShowTask(title, description, button, tapOutsideClose, withBackground);
  done.Set(confirmed);
}

// Calling an empty std::function throws, so an unset finder is treated like one that finds
// nothing.
template <class T>
T* Found(const std::function<T*()>& find) {
  return find ? find() : nullptr;
}

}  // namespace

void InstallBackendHooks(BackendShell parts) {
  // One shared copy serves the closures: it lives as long as one of them does, and copying a hook
  // copies a pointer instead of the whole set of finders.
  auto shell = std::make_shared<const BackendShell>(std::move(parts));
  auto& hooks = backend::ShellHooks::Get();
  hooks.services = [shell] { return Found(shell->services); };
  hooks.isMessageVisible = [shell] {
    auto* box = Found(shell->messageView);
    return box != nullptr && box->IsVisible();
  };
  hooks.showMessage = [shell](const std::string& title, const std::string& description, const std::string& button,
                              bool tapOutsideClose, bool withBackground) {
    auto* box = Found(shell->messageView);
    // Without a box the answer is an immediate true, as if the player had confirmed, so a caller
    // that awaits the message is not left waiting.
    if (box == nullptr) return web::Future<bool>::FromValue(true);
    web::Future<bool> done;
    // Not awaited: the hook returns its unfinished future at once and the task sets the result
    // when the box closes. This relies on the copy of done passed here sharing its result with the
    // one returned.
    ShowMessageInto(box, title, description, button, tapOutsideClose, withBackground, done);
    return done;
  };
  hooks.showLoading = [shell] {
    if (auto* view = Found(shell->loadingView)) view->Show();
  };
  hooks.hideLoading = [shell] {
    if (auto* view = Found(shell->loadingView)) view->Hide();
  };
  hooks.setForceShowSlowConnection = [shell](bool force) {
    if (auto* view = Found(shell->slowConnectionView)) view->SetForceShow(force);
  };
  hooks.isConnected = [shell] {
    auto* connection = Found(shell->connection);
    return connection == nullptr || connection->IsConnected();
  };
  hooks.allowSlowConnectionMessage = [shell](bool allow) {
    if (auto* connection = Found(shell->connection)) connection->AllowSlowConnectionMessage(allow);
  };
  hooks.currentScene = [shell] { return Found(shell->currentScene); };
  hooks.currentSceneCancellation = [shell] {
    auto* scene = Found(shell->currentScene);
    // With no scene the caller gets a default token, which no scene's end can cancel.
    return scene != nullptr ? scene->CancellationToken() : engine::CancellationToken();
  };
  hooks.quittingToStartScene = [shell] {
    auto* matches = Found(shell->matchManager);
    return matches != nullptr && matches->QuittingToStartScene();
  };
  hooks.quitToStartScene = [shell] {
    if (auto* matches = Found(shell->matchManager)) matches->QuitToStartScene();
  };
  hooks.quitApplication = [shell] {
    if (shell->quit) shell->quit();
  };
  hooks.localize = [](const std::string& key) { return Localization::GetLocalizedString(key); };
  hooks.showPlayerSwitchAccount = [shell](const backend::SwitchAccountChoice& c) {
    auto* view = Found(shell->switchAccountView);
    if (view == nullptr) return;
    using Color = GenericMessageView::GenericButtonColor;
    // c is only a reference for the length of this call, while the buttons are pressed later, so
    // each closure keeps its own copy of the callback. An empty callback is skipped.
    view->ShowView(c.titleKey, c.descriptionKey, c.cloudSaveTitleKey, c.localSaveTitleKey, c.cloudXp, c.cloudLevel, c.cloudTrophies,
                   c.localXp, c.localLevel, c.localTrophies, c.firstButtonKey, c.secondButtonKey,
                   [press = c.firstButton](GenericMessageView&) {
                     if (press) press();
                   },
                   [press = c.secondButton](GenericMessageView&) {
                     if (press) press();
                   },
                   c.confirmation, Color::Green, Color::Red, Color::Green, false, nullptr, c.warningLogo, c.descriptionWithBackgroundKey,
                   c.descriptionAlignment);
  };
  hooks.hidePlayerSwitchAccount = [shell] {
    if (auto* view = Found(shell->switchAccountView)) view->Hide();
  };
  hooks.recordQuitMatch = [shell](const backend::QuitMatchFacts& facts) {
    auto* collector = Found(shell->analyticsDataCollector);
    if (collector == nullptr) return;
    // The flag and the three match facts are written together or not at all, so facts without a
    // quit leave the collector's earlier values in place. The two trophy values below are optional
    // and are handled separately from this flag.
    if (facts.userQuittedLastMatch) {
      collector->SetUserQuittedLastMatch(true);
      collector->SetQuittedMatchId(facts.quittedMatchId);
      collector->SetQuittedMatchVsBot(facts.quittedMatchVsBot);
      collector->SetQuittedMatchStartTime(facts.quittedMatchStartTime);
    }
    if (facts.quittedMatchTrophies) collector->SetQuittedMatchTrophies(*facts.quittedMatchTrophies);
    if (facts.quittedMedalsTrophies) collector->SetQuittedMedalsTrophies(*facts.quittedMedalsTrophies);
  };
}

void RemoveBackendHooks() { backend::ShellHooks::Get() = {}; }

}  // namespace client
