/*
 * Turns a missing currency into a trip to the matching part of the shop. SetCurrencyType stores
 * the type, dresses the pop-up for it, and then either shows it and waits for the main button or
 * goes straight on. Both paths end in OnMainButtonPressed, which reads the stored type, so the
 * type has to be set first.
 */
#include "client/metagame/NotEnoughCurrencyPopUp.h"

#include "client/localization/Localization.h"
#include "client/metagame/MainMenuHost.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/ViewControllers.h"
#include "platform/engine/Logger.h"

namespace client::metagame {

void NotEnoughCurrencyPopUp::OnAwake() {
  MainMenuPopUp::OnAwake();
  if (engine::Button* button = mainButton.Get()) mainClick_ = button->onClick.AddListener([this] { OnMainButtonPressed(); });
}

void NotEnoughCurrencyPopUp::Deinitialize() {
  if (engine::Button* button = mainButton.Get()) button->onClick.RemoveListener(mainClick_);
  MainMenuPopUp::Deinitialize();
}

void NotEnoughCurrencyPopUp::OnInitialize() {
  MainMenuPopUp::OnInitialize();
  engine::Logger::Log(" currency popup on initialize");
}

// ShopHardCoin, for example, gives the gems sprite and "ERROR_NOT_ENOUGH_GEMS". A missing image or
// title is skipped, and the rest still runs.
void NotEnoughCurrencyPopUp::SetCurrencyType(CurrencyType type) {
  currencyType = type;
  if (engine::Image* image = currencyImage.Get()) image->sprite = IsGems(type) ? gemsSprite : coinsSprite;
  if (DropShadowText* text = title.Get()) text->SetText(Localization::GetLocalizedString(TitleKey(type)));
  if (showConfirmation) {
    Show();
  } else {
    OnMainButtonPressed();
  }
}

void NotEnoughCurrencyPopUp::OnMainButtonPressed() {
  MainMenuHost& host = MainMenuHost::Current();
  switch (currencyType) {
    case CurrencyType::LevelUpSoftCoin:
      // A level-up starts from the card's details, so that view is closed before the shop tab
      // opens.
      if (CardInfoController* cardInfo = CardInfoController::Instance()) cardInfo->CloseView();
      host.OpenShopTab();
      GoToBuySoftCurrency();
      break;
    case CurrencyType::ChestCycleHardCoin:
      host.OpenShopFromMainMenu();
      GoToBuyHardCurrency();
      break;
    case CurrencyType::ShopSoftCoin:
      host.OpenShopTab();
      GoToBuySoftCurrency();
      break;
    case CurrencyType::ShopHardCoin:
      host.OpenShopTab();
      GoToBuyHardCurrency();
      break;
  }
  MetagameEvents::Instance()->EventGoToShop.Emit();
  // Without confirmation this class never called Show, so there is nothing to hide.
  if (showConfirmation) Hide(true);
}

void NotEnoughCurrencyPopUp::GoToBuySoftCurrency() { MainMenuHost::Current().GoToShopCurrency(PrizeSoftCoin); }
void NotEnoughCurrencyPopUp::GoToBuyHardCurrency() { MainMenuHost::Current().GoToShopCurrency(PrizeHardCoin); }
void NotEnoughCurrencyPopUp::GoToBuyScrollCurrency() { MainMenuHost::Current().GoToShopCurrency(PrizeSummonScrolls); }

}  // namespace client::metagame
