/*
 * Fills the engine's global component registry with component names and ties authored field names
 * to the members that receive them. The parts of the client that own their own components register
 * first through their functions, then the application's scenes, managers and views are added here.
 * RunClient calls this before it reads prefabs and scene documents, since those refer to
 * components by the names given here. The registry is process-wide, so what is added stays for a
 * later engine run in the same process.
 */
#include "client/app/AppComponents.h"

#include "client/app/BootstrapScene.h"
#include "client/app/Game.h"
#include "client/ui/LoadingScene.h"
#include "client/app/MainScene.h"
#include "client/app/StandIns.h"
#include "client/app/StartScene.h"
#include "client/app/StartSceneViews.h"
#include "client/match/InMatchComponents.h"
#include "client/metagame/MetagameComponents.h"
#include "client/session/GameScene.h"
#include "client/session/LocalMatchRunner.h"
#include "client/session/MatchLoadingScene.h"
#include "client/session/MatchManager.h"
#include "client/session/StagesManager.h"
#include "client/shell/ShellComponents.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/authoring/ContentLoader.h"

namespace client {

void RegisterAppComponents() {
  RegisterShellComponents();
  RegisterUiComponents();
  RegisterMatchLoadingComponents();
  RegisterInMatchComponents();
  RegisterGameSceneComponents();
  RegisterLocalMatchComponents();
  metagame::RegisterMetagameComponents();
  auto& registry = engine::ComponentRegistry::Global();
  // Game stands for this whole block: it is the first name registered here, so finding it means an
  // earlier call has already added the rest. The group functions above come before this test and
  // are reached on a repeated call too.
  if (registry.Find("Game") != nullptr) return;
  registry.Register<Game>("Game");
  registry.Register<BootstrapScene>("BootstrapScene").Field("nextScene", &BootstrapScene::nextScene);
  registry.Register<StartScene>("StartScene")
      .Field("loadingView", &StartScene::loadingView)
      .Field("canvas", &StartScene::canvas)
      .Field("gameTemplate", &StartScene::gameTemplate)
      .Field("termsTemplate", &StartScene::termsTemplate);
  registry.Register<MainScene>("MainScene").Field("postProcessVolume", &MainScene::postProcessVolume);
  registry.Register<LoadingScene>("LoadingScene").Field("eventSystem", &LoadingScene::eventSystem);
  // gameplaySettings has its own reader and writer because the member holds an asset id while a
  // document may give a name. A string goes through AssetIdOfName; a value of another kind is read
  // as an unsigned 64-bit id.
  registry.Register<StagesManager>("StagesManager")
      .Field("arenasRef", &StagesManager::arenasRef)
      .Field("allMapsRef", &StagesManager::allMapsRef)
      .Custom(
          "gameplaySettings", &StagesManager::gameplaySettings,
          [](StagesManager& stages, const engine::Json& value, engine::ReferenceResolver&, const std::string&) {
            // An asset name as authored, or the id a written document holds.
            stages.gameplaySettings.Id = value.is_string() ? sim::authoring::AssetIdOfName(value.get<std::string>())
                                                          : lockstep::AssetId{value.get<std::uint64_t>()};
          },
          [](const StagesManager& stages, const engine::DocumentWriter&, const std::string&) -> engine::Json {
            // The number is written even when the field was authored as a name, so a document that
            // is read and written back holds the id from then on. The reader above takes both
            // forms.
            return stages.gameplaySettings.Id.Value;
          });
  registry.Register<MatchManager>("MatchManager");
  registry.Register<TermsAndConditionsView>("TermsAndConditionsView")
      .Field("acceptButton", &TermsAndConditionsView::acceptButton)
      .Field("termsButton", &TermsAndConditionsView::termsButton)
      .Field("privacyButton", &TermsAndConditionsView::privacyButton);
  registry.Register<UserAccessView>("UserAccessView")
      .Field("guestButton", &UserAccessView::guestButton)
      .Field("googleButton", &UserAccessView::googleButton)
      .Field("appleButton", &UserAccessView::appleButton)
      .Field("_guestButtonText", &UserAccessView::_guestButtonText)
      .Field("debugTools", &UserAccessView::debugTools);
  registry.Register<WelcomeBetaView>("WelcomeBetaView")
      .Field("scrollBar", &WelcomeBetaView::scrollBar)
      .Field("titleText", &WelcomeBetaView::titleText)
      .Field("changeLogText", &WelcomeBetaView::changeLogText)
      .Field("continueButton", &WelcomeBetaView::continueButton)
      .Field("delaySeconds", &WelcomeBetaView::delaySeconds);
}

}  // namespace client
