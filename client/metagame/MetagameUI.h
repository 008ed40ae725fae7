#pragma once

#include "client/metagame/FooterMenu.h"
#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MainMenuView.h"
#include "client/metagame/standins/StandInActionsController.h"
#include "client/metagame/standins/StandInEventsView.h"
#include "client/metagame/standins/StandInShopView.h"
#include "client/shell/Scene.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client {
class GameMessageView;
class MetagameCardsDataProvider;
}

namespace client::metagame {

class HeaderMenuView;
class MainMenuPopUp;
class NotEnoughCurrencyPopUp;

// The root of the main menu's interface: the shared references every menu screen reaches
// through it, blocking and unblocking the whole menu's input, and moving the footer (with the
// player-name block) out and back in. Found, never created: it belongs to the main scene.
// References that later screens add are optional; an absent one is skipped.
class MetagameUI : public SingletonBehaviour2<MetagameUI>, public MainMenuHost, public ISceneComponent {
 public:
  engine::Ref<engine::CanvasGroup> mainMenuViewBackgroundCanvasGroup;
  engine::Color notAvailableRed{0.86f, 0.2f, 0.2f, 1};
  engine::Ref<MainMenuView> mainMenuView;
  engine::Ref<NotEnoughCurrencyPopUp> notEnoughCurrencyPopUp;
  // The short message banner.
  engine::Ref<GameMessageView> toastMessageView;
  engine::Ref<HeaderMenuView> header;
  // The main-menu action queue: the menu stays blocked until its check at activation ends.
  engine::Ref<StandInActionsController> actionsController;
  engine::Ref<FooterMenu> footer;
  engine::Ref<StandInEventsView> eventsView;
  engine::Ref<engine::SceneObject> playerName;
  engine::Vector3 footerHiddenPosition;
  engine::Vector3 footerVisiblePosition;
  engine::Vector3 playerNameHiddenPos;
  engine::Vector3 playerNameVisiblePos;
  // Expected above zero; zero or less snaps the rearrangement to its end.
  float timeToShow = 0.3f;
  engine::Ref<engine::CanvasGroup> blockerGroup;
  float menusInterpolationFrecquency = 0.5f;
  float menusInterpolationAmplitude = 1.5f;
  float menusInterpolationPower = 2.2f;
  bool _tutorialActive = false;
  bool eventSummonRiftIsActive = false;

  // Subscribes the hub; safe to call twice.
  void Initialize();
  // As a component of the main scene.
  void Initialize(Scene& /*scene*/) override { Initialize(); }
  void Deinitialize() override;

  void BlockInteractions();
  void EnableInteractions();
  void DisableSwipe();
  void EnableSwipe();
  void HideHudMenues();
  void ShowFooterMenu();
  void ShowFooterInstantly(bool visible);
  void OpenShopFromMainMenu() override;
  void OpenShopTab() override;
  void OpenEventsFromMainMenu();
  void HideMainBackground();
  void ShowMainBackground();
  // Re-joins the backend cards with the client cards and refreshes them.
  void RefreshCardViews();
  // The highest card level: 8 until admin settings give another.
  [[nodiscard]] static int MaxLevelCard();

  [[nodiscard]] FooterMenu* GetFooterMenu() const { return footer.Get(); }
  [[nodiscard]] MainMenuView* GetMainMenuView() const { return mainMenuView.Get(); }
  // The home view's chest opening service: the one way any screen opens a chest.
  [[nodiscard]] UIChestManager* GetUIChestManager() const;
  [[nodiscard]] HeaderMenuView* GetHeaderdView() const { return header.Get(); }
  [[nodiscard]] NotEnoughCurrencyPopUp* GetNotEnoughCurrencyPopUp() const { return notEnoughCurrencyPopUp.Get(); }
  [[nodiscard]] StandInEventsView* GetEventsView() const { return eventsView.Get(); }
  // The home view's shop view.
  [[nodiscard]] StandInShopView* GetShopView() const;
  // True while the activation routine waits for the action queue.
  [[nodiscard]] bool IsActivating() const { return activation_.IsRunning(); }
  [[nodiscard]] bool GetIsMainMenuReady() const { return _mainMenuReady; }
  [[nodiscard]] bool GetIsTutorialActive() const { return _tutorialActive; }
  void SetIsTutorialActive(bool value) { _tutorialActive = value; }
  [[nodiscard]] bool IsRearranging() const { return rearrange_.IsRunning(); }

  // MainMenuHost
  [[nodiscard]] Swipe* GetSwipe() override;
  [[nodiscard]] float MenusInterpolationFrequency() const override { return menusInterpolationFrecquency; }
  [[nodiscard]] float MenusInterpolationAmplitude() const override { return menusInterpolationAmplitude; }
  [[nodiscard]] float MenusInterpolationPower() const override { return menusInterpolationPower; }
  void GoToShopCurrency(int prizeType) override;
  void SetShopCoinsPosition(bool animated) override;
  void SetShopGemsPosition(bool animated) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnMainMenuPopupOpen(MainMenuPopUp* popUp);
  void OnMainMenuPopupClose(MainMenuPopUp* popUp);
  void OnMainMenuActivated();
  void OnMetagameElementAddedToUser();
  engine::Routine Activate();
  void FinishActivation();
  void StartRearrange(bool visible);
  engine::Routine Rearrange(bool visible);
  void FinishRearrange(bool visible);
  void SetFooterContent(engine::Vector3 position);
  void SetPlayerName(engine::Vector3 position);
  void SetBackgroundAlpha(float alpha);

  bool _mainMenuReady = false;
  bool subscribed_ = false;
  engine::RoutineHandle rearrange_;
  engine::Ref<MetagameCardsDataProvider> cards_;
  engine::RoutineHandle activation_;
};

}  // namespace client::metagame
