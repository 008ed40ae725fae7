#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "client/shell/MetagameEvents.h"
#include "client/shell/Signal.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Object.h"

namespace backend {
struct ChestRewardData;
struct Mission;
struct RoadRewardData;
struct TrophyRoadRewardData;
struct UserEventProgress;
}  // namespace backend

namespace client {
class MetagameCard;
class TabView;
}  // namespace client

namespace client::metagame {

class MainMenuPopUp;
// Views and data of the card, trophy-road and live-event screens; the hub only passes them on.
class CardInfoView;
class TrophyRoadArenaContainer;
class TrophyRoadPrizeSlot;
class MetagameGenericEntityData;
class EventsGatchaCard;

using TimeSpan = std::chrono::duration<double>;

// The meta-game event hub of the main scene. It extends the shell's hub, whose events the data
// managers, the loading and scroll views raise from below, so both names reach one object:
// Instance() finds or creates this hub, and takes the place of a plain shell hub made before
// it (its subscriptions move over). Handlers run in subscription order over a snapshot; a
// throwing handler ends the raise and the exception reaches the raiser.
class MetagameEvents : public client::MetagameEvents {
 public:
  static MetagameEvents* Instance();

  // Main menu, pop-ups and user (with the shell's EventMainMenuActivated, MatchFound,
  // UserActionsUpdated and UserDataUpdated).
  Signal<> EventMainMenuOpened;
  Signal<> EventMainMenuShow;
  Signal<> EventOnNotificartionsInit;
  Signal<MainMenuPopUp*> EventMainMenuPopupOpen;
  Signal<MainMenuPopUp*> EventMainMenuPopupClose;
  Signal<TabView*> EventMainMenuTabChanged;
  Signal<> EventTurnOnPP;
  Signal<> EventTurnOffPP;
  Signal<> UserNameChangedLocal;

  // Cards and decks (with the shell's EventQuickAccessButtonPressed and EventScrollReachedPosition).
  Signal<MetagameCard*> EventNewCardSelected;
  Signal<MetagameCard*> EventCardSelected;
  Signal<> EventCardEquipped;
  Signal<> EventCardUnEquip;
  Signal<> EventDeckSlotChanged;
  Signal<> EventDeckBuilderOpen;
  Signal<> EventCardInfoOpened;
  Signal<> EventCardInfoClosed;
  Signal<CardInfoView*> EventCardInfoUsePressed;
  Signal<> EventCardInfoUnequipPressed;
  Signal<> EventCardInfoUpgradePressed;
  Signal<> EventCardInfoRenderTextureBlitted;
  // The perk icon's id.
  Signal<std::int32_t> EventOnPerkIconClicked;
  // The card widget's rectangle in the card information view.
  Signal<engine::SceneObject*> EventOnXpCardInfoOpen;
  Signal<> EventCardLeveledUp;
  Signal<> EventCardLeveledUpFinished;
  Signal<> EventCardLeveledUpClosePressed;
  Signal<> EventMetagameElementAddedToUser;

  // Chests.
  Signal<> EventChestsInitialized;
  Signal<> EventOpenChestViewFinishedOpening;
  Signal<> EventOpenChestViewClosed;
  Signal<> EventChestViewClosed;
  // Time left until the chest cycle unlocks.
  Signal<TimeSpan> EventUiChestCycleLocked;
  Signal<> EventUiChestCycleUnlocked;
  Signal<> EventUpdateStars;

  // Trophy road.
  Signal<TrophyRoadArenaContainer*> EventInfoArenaPressed;
  Signal<TrophyRoadArenaContainer*> EventBasicInfoArenaPressed;
  Signal<> EventTophyRoadPrizeClaimed;
  // The icon's entity data; whether the icon opens its pop-up standalone.
  Signal<MetagameGenericEntityData*, bool> EventCreepIconDataPressed;
  // Left card, right card, the reward's id, run once the choice is claimed.
  Signal<MetagameCard*, MetagameCard*, const std::string&, const std::function<void()>&> EventTrophyCardChoiceSlotSelected;
  Signal<> EventTrophyRoadCardChoicePrizeClaimed;
  Signal<const backend::TrophyRoadRewardData&> EventTrophySlotSelected;
  Signal<> EventTrophyPrizeViewClosed;
  Signal<> EventTrophyRoadFinishedOpening;
  Signal<> EventTrophyRoadViewClosed;
  // The next locked slot and its arena container.
  Signal<TrophyRoadPrizeSlot*, TrophyRoadArenaContainer*> EventNextRewardInCurrentArenaFound;
  Signal<TrophyRoadPrizeSlot*> EventRewardToClaimFound;
  Signal<> TrophyTooltipButtonPressed;
  // The standalone flag.
  Signal<bool> EventIconInfoClosed;
  Signal<> EventTrophyInfoClosed;

  // Experience road and player level (with the shell's EventXpLevelUp, EventXpAdded and
  // EventUpdateLevel).
  Signal<const backend::RoadRewardData&> EventXpRoadRewardSelected;
  Signal<> EventRoadPrizeReceiveViewClosed;
  Signal<> EventXpRoadPrizeClaimed;
  Signal<MetagameCard*, MetagameCard*, const std::string&, const std::function<void()>&> EventXpCardChoiceSlotSelected;
  Signal<> EventOnXpRoadLoaded;
  Signal<> EventXPRoadFinishedOpening;
  Signal<> EventXPRoadViewClosed;
  Signal<> EventXpLevelUpAnimCompleted;

  // Missions.
  Signal<const backend::Mission&> EventDailyMissionClaimed;
  Signal<> EventRoadMissionsPrizeStartedClaim;
  Signal<> EventRoadMissionsPrizeFinishedClaim;
  Signal<> EventMissionsPopupClosed;
  Signal<> EventMissionsRefreshed;

  // Currencies. Name ("Gold", "Gems", "Stars", "SummonScrolls", "EventTickets"), amount, and
  // the object the icons fly from (none: the default start).
  Signal<const std::string&, std::int32_t, engine::SceneObject*> EventOnCurrencyReceived;
  Signal<> EventUpdateCurrencies;
  Signal<> EventsCurrencyRefresh;

  // Shop.
  Signal<> EventShopElementPurchased;
  Signal<const backend::ChestRewardData&> EventShopChestPurchased;
  Signal<> EventShopSectionVisibilityChange;
  Signal<> EventShopReloadPending;
  Signal<> EventOnFreePurchaseFound;
  Signal<> EventHideFreeTag;
  Signal<> EventGoToShop;

  // Live events and summon draw.
  Signal<> EventPopUpClosed;
  Signal<> EventSummonRiftPopUpOpening;
  Signal<> EventSummonRiftPopUpOpened;
  Signal<> EventSummonRiftPopUpClosing;
  // The live event's id.
  Signal<const std::string&> EventSummonRiftOnePressed;
  // The live event's id and the count.
  Signal<const std::string&, std::int32_t> EventSummonRiftTenPressed;
  // The event progress after the draw.
  Signal<const backend::UserEventProgress&> EventSummonRiftSummonClosed;
  Signal<EventsGatchaCard*> EventGatchaCardHidden;
};

// A handler of a scene component's operation with the identity Signal::Bind gives it (so it
// unsubscribes the same way), skipped once the component is destroyed.
template <typename Object, typename... Args>
typename Signal<Args...>::Handler Listen(Object* target, void (Object::*method)(Args...)) {
  auto handler = Signal<Args...>::Bind(target, method);
  if (!handler.call) return handler;
  handler.call = [life = engine::Ref<Object>(target), method](Args... args) {
    if (Object* live = life.Get()) (live->*method)(args...);
  };
  return handler;
}

// Subscribes unless it is subscribed already: for listeners whose set-up can run twice.
template <typename... Args>
void Resubscribe(Signal<Args...>& signal, typename Signal<Args...>::Handler handler) {
  signal.Disconnect(handler);
  signal.Connect(std::move(handler));
}

// The home view's guarded raise: a handler's failure ends this raise as usual, but it is
// logged here and the raiser goes on.
template <typename... Params, typename... Args>
void RaiseGuarded(const Signal<Params...>& signal, Args&&... args) {
  try {
    signal.Emit(std::forward<Args>(args)...);
  } catch (const std::exception& e) {
    engine::Logger::LogException(e);
  } catch (...) {
    engine::Logger::LogException(std::current_exception());
  }
}

}  // namespace client::metagame
