#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/metagame/HomeBattle.h"
#include "client/metagame/TabUIView.h"
#include "client/metagame/UIChestManager.h"
#include "client/metagame/XpLevelUpView.h"
#include "client/metagame/standins/StandInShopOffers.h"
#include "client/metagame/standins/StandInShopView.h"
#include "client/ui/Buttons.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/IconFlight.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

class FooterMenu;
class FooterNotificationView;
class MainMenuPopUp;
class UIBraveryChest;
class UIChestCycle;
class UIChestInfo;
class UIChestOpeningView;
class UIKeyAnimation;
class UIStarsManager;

// What the home view asks of the game to start a battle: the selected deck (loaded as the
// next match's deck), the autofill flag, the tutorial and arena state, the match requests and
// the short message banner. The application installs one; without it the battle button does
// nothing.
class HomeMatchServices : public BattleRequests {
 public:
  [[nodiscard]] virtual DeckCheck LoadSelectedDeck() = 0;
  [[nodiscard]] virtual bool Autofill() = 0;
  [[nodiscard]] virtual bool TutorialCompleted() = 0;
  [[nodiscard]] virtual bool VersusBotArena() = 0;
  virtual void ShowToast(const std::string& key) = 0;
  // What the home screen shows of the player; empty, or below zero, leaves the text as authored.
  [[nodiscard]] virtual std::string UserName() { return {}; }
  [[nodiscard]] virtual std::int32_t Trophies() { return -1; }
  // The event match: loads the selected deck as the next match's deck and puts it into the
  // setting; an absent game gives an unusable deck.
  [[nodiscard]] virtual EventDeckCheck LoadEventDeck(GameMatchSetting& /*setting*/) { return {}; }
  // The localised name of the arena of the event's first map, and of the current arena.
  [[nodiscard]] virtual std::string EventArenaName(const GameMatchSetting& /*setting*/) { return {}; }
  [[nodiscard]] virtual std::string CurrentArenaName() { return {}; }

  [[nodiscard]] static HomeMatchServices* Current();
  // The caller keeps ownership; nullptr removes it.
  static void Set(HomeMatchServices* services);
};

// The home tab: the battle button and its search, the chest cycle, the bravery chest and the
// free gift, and the one chest opening service of the main menu. Later widgets (offers, road
// buttons) are optional references and skipped when absent.
class MainMenuView : public TabUIView, public BattleScreen {
 public:
  static constexpr const char* DeckIncompleteKey = "ERROR_DECK_INCOMPLETE";

  engine::Ref<engine::CanvasGroup> topPanel;
  engine::Ref<engine::SceneObject> searchingPanel;
  engine::Ref<DropShadowText> arenaName;
  engine::Ref<DropShadowText> playerNameInput;
  engine::Ref<DropShadowText> trophiesAmount;
  engine::Ref<engine::Button> buttonBattleStart;
  engine::Ref<engine::Button> buttonBattleCancel;
  engine::Ref<FooterMenu> _footerMenu;
  engine::Ref<MainMenuPopUp> _matchmakingView;
  engine::Ref<MainMenuPopUp> _searchPopUp;
  engine::Ref<FooterNotificationView> _footerNotificationView;

  // The home's road buttons, the trophy bar's tooltip and the level-up pop-up.
  engine::Ref<engine::Button> buttonTrophyRoad;
  engine::Ref<engine::Button> buttonXpRoad;
  engine::Ref<XpLevelUpView> _xpLevelUpView;

  void OnBattleStart();
  void OnBattleCancel();
  // Opens the trophy road while the home is idle and the tabs are not dragged.
  void OnTrophyRoadPressed();
  // Opens the experience road while the home is idle.
  void OnXpRoadPressed();
  // After a card level-up: the level-up pop-up with a new level shows, and the header's level
  // follows.
  void ShowNewLevel();
  [[nodiscard]] HomeState State() const { return battle_ ? battle_->State() : HomeState::Idle; }
  [[nodiscard]] engine::Button* GetBattleButton() const { return buttonBattleStart.Get(); }
  [[nodiscard]] engine::Button* GetCancelBattleButton() const { return buttonBattleCancel.Get(); }
  [[nodiscard]] FooterMenu* GetFooterMenu() const { return _footerMenu.Get(); }
  [[nodiscard]] FooterNotificationView* GetFooterNotificationView() const { return _footerNotificationView.Get(); }

  // BattleScreen
  void EnterSearching() override;
  void LeaveSearching() override;
  void ShowBattleButton(bool battle) override;
  void SetCancelInteractable(bool value) override;
  void ShowDeckIncomplete() override;
  void SelectBattleTab() override;

 protected:
  using TabUIView::OnOpen;
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnOpen() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  // Forwards the requests to the installed services, so they may be installed later.
  class Requests final : public BattleRequests {
   public:
    void StartTutorial(std::function<void()> onStarted) override;
    void StartVersusBot(std::function<void()> onStarted) override;
    void StartOnline(std::function<void()> onStarted, std::function<void()> onTimeout) override;
    void Cancel() override;
    void StartEvent(GameMatchSetting& setting, std::function<void()> onStarted, std::function<void()> onTimeout,
                    std::function<void()> onCancel) override;
  };
  void Unbind();
  void ShowPlayer();

  // Event match and shop.
 public:
  // The shop tab; looked up among the scene's views when not authored.
  engine::Ref<StandInShopView> _shopView;
  engine::Ref<StandInShopOffers> uiShopOffers;

  [[nodiscard]] StandInShopView* GetShopView();
  // Finds the shop view and initialises it; run once the view is registered.
  void InitShopView();
  void SetAlpha(float alpha);
  // Called by the event pop-up: loads the selected deck into the setting; false (with the
  // message) unless it passes the reduced check.
  bool ValidateMatch(GameMatchSetting& setting);
  // Starts the event match with the deck ValidateMatch loaded; false when nothing started.
  bool StartMatchEvent(GameMatchSetting& setting);
  void OnCancelMatchEvent();
  // BattleScreen
  void SelectCollectionTab() override;
  void ShowEventArena(const GameMatchSetting& setting) override;
  void OnEventCancelled() override;

  // Chests.
  engine::Ref<UIChestOpeningView> _uiChestOpeningView;
  engine::Ref<UIChestCycle> uiChestCycle;
  engine::Ref<UIBraveryChest> uiBraveryChest;
  engine::Ref<CustomMainMenuButton> buttonFreeGift;
  engine::Ref<UIStarsManager> _uiStarsAnimation;
  engine::Ref<UIKeyAnimation> _uiKeyAnimation;
  // Currency flights: entry 0 carries gold, entry 1 gems, stars, event tickets and summon scrolls.
  std::vector<engine::Ref<UIIconsAnimation>> _uiCurrenciesAnimation;

  [[nodiscard]] UIChestManager* GetUIChestManager() { return &chestManager_; }
  [[nodiscard]] UIChestCycle* GetUiChestCycle() const { return uiChestCycle.Get(); }
  [[nodiscard]] UIBraveryChest* GetBraveryChest() const { return uiBraveryChest.Get(); }
  [[nodiscard]] UIStarsManager* GetUIStarsAnimation() const { return _uiStarsAnimation.Get(); }
  [[nodiscard]] UIKeyAnimation* GetUIKeyAnimation() const { return _uiKeyAnimation.Get(); }
  // The chest cycle and the bravery chest from the cached cycle of the current arena, then the
  // free-gift button; run at each activation of the main scene.
  void ConfigureChests();
  void AnimateNextChestsCycle();
  // The first owned "Special" chest not yet opened, or null.
  [[nodiscard]] static const backend::ChestData* GetUserFreeGift();
  [[nodiscard]] static bool GetUserHasFreeGifts() { return GetUserFreeGift() != nullptr; }
  void OnFreeGiftPressed();
  // A currency reward flies from `start` (the flight's default start when null) to its counter:
  // "Gold" and "Gems" to the header, "Stars" to the chest cycle, "EventTickets" and
  // "SummonScrolls" to the events tab; a zero amount or another name flies nothing.
  void ShowCurrenciesAnimation(const std::string& name, std::int32_t amount, engine::SceneObject* start);
  // While any flight runs, the chest cycle and the bravery chest do not open.
  void StartUIAnimation();
  void EndUIAnimation();

 private:
  void InstallChestHooks();
  void RemoveChestHooks();
  void OnSceneActivated();
  void RefreshFreeGiftButton();
  [[nodiscard]] UIChestInfo* FindChestInfo();

  void ShowArenaName(const std::string& name);
  DeckCheck playerDeck_;

  Requests requests_;
  std::unique_ptr<HomeBattle> battle_;
  int battleClick_ = 0;
  int trophyRoadClick_ = 0;
  int xpRoadClick_ = 0;
  int cancelClick_ = 0;
  bool bound_ = false;
  UIChestManager chestManager_;
  bool chestHooks_ = false;
};

}  // namespace client::metagame
