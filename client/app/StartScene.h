#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/app/StartSceneViews.h"
#include "client/backend/UserRecords.h"
#include "client/shell/Scene.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class PrefabLibrary;
class Random;
}

namespace client {

class LoadingView;

// The root of the start scene: creates Game on the first run, then on every activation runs the
// start-up road (connection, region probe, gates, sign-in, start content, stages, terms,
// analytics, a name for a new player) and leaves for the tutorial match or the main scene.
class StartScene : public Scene {
 public:
  // The settings edits the start-up sent in this process (the first start's terms, run flag and
  // name), for the run's report.
  static int& SettingsEditsSent();
  engine::Ref<client::LoadingView> loadingView;
  engine::Ref<engine::SceneObject> canvas;
  // Prefab names of the Game template and the terms pop-up.
  std::string gameTemplate = "Game";
  std::string termsTemplate = "TermsAndConditionsView";
  std::string userAccessTemplate = "UserAccessView";

  // Where templates come from (main.cpp sets the content's prefabs); none: nothing instantiates.
  static engine::PrefabLibrary*& Prefabs();
  // Loads the player-name list; unset or none: the default name.
  static std::function<std::optional<PlayerNameList>()>& NameList();

  // A player without a name gets one from the list (or the default name when the list cannot
  // be loaded or gives none), flagged as a name change; true when the settings changed.
  static bool NameNewPlayer(backend::UserSettingsData& settings, const std::function<std::optional<PlayerNameList>()>& load,
                            engine::Random& random);

  // The app-opening report (local time, the stored sessions count + 1, the current arena's
  // record name), then the stored session counters go up by one and the rate-us flag is cleared.
  // Nothing without a user or an arena record; a failure goes to analytics and is swallowed.
  static void OnAppOpen();
  // When the last match was quit: its trophy progression and, in the colosseum, its leaderboard
  // report.
  static void ReportQuittedLastMatch();

  void OnAcceptClicked() { termsAccepted_ = true; }
  [[nodiscard]] bool ShouldShowUserAccessView() const;
  [[nodiscard]] TermsAndConditionsView* Terms() const { return terms_.Get(); }

 protected:
  void Start() override;
  void OnInitialize() override {}
  void OnDeinitialize() override {}
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  engine::Routine InstantiateGameRoutine();
  // Builds the named template (from the content catalogue, else the template library) under the
  // parent (none: the active scene); `made` is none and `failure` says why when it cannot.
  engine::Routine InstantiateTemplate(const std::string& name, engine::SceneObject* parent, engine::SceneObject*& made,
                                      std::string& failure);
  static constexpr const char* TemplateFolder = "prefabs/";
  engine::Routine ActivateRoutine();
  engine::Routine DeactivateRoutine();
  void ShowText(const std::string& key);
  void OnRemoteConfigReady();

  // Offers the sign-in chooser when its rule holds and waits for the choice; true when the
  // choice restarts the start scene.
  engine::Routine UserAccessRoutine(bool& reloading);
  engine::Ref<TermsAndConditionsView> terms_;
  engine::Ref<UserAccessView> userAccess_;
  engine::RoutineHandle activation_;
  bool subscribed_ = false;
  bool termsAccepted_ = false;
};

}  // namespace client
