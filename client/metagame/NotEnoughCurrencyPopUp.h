#pragma once

#include <string>

#include "client/metagame/MainMenuPopUp.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// Tells the player that gold or gems are missing and sends them to the shop where it is sold.
class NotEnoughCurrencyPopUp : public MainMenuPopUp {
 public:
  enum class CurrencyType : int { LevelUpSoftCoin = 0, ChestCycleHardCoin = 1, ShopSoftCoin = 2, ShopHardCoin = 3 };
  // The shop's prize types of the currencies.
  static constexpr int PrizeHardCoin = 1;
  static constexpr int PrizeSoftCoin = 3;
  static constexpr int PrizeSummonScrolls = 6;

  CurrencyType currencyType = CurrencyType::LevelUpSoftCoin;
  std::string coinsSprite;
  std::string gemsSprite;
  engine::Ref<engine::Image> currencyImage;
  engine::Ref<engine::Button> mainButton;
  engine::Ref<DropShadowText> title;
  // Whether the pop-up is shown before going to the shop.
  bool showConfirmation = true;

  void SetCurrencyType(CurrencyType type);
  void OnMainButtonPressed();
  static void GoToBuySoftCurrency();
  static void GoToBuyHardCurrency();
  static void GoToBuyScrollCurrency();

  [[nodiscard]] static bool IsGems(CurrencyType type) { return type == CurrencyType::ChestCycleHardCoin || type == CurrencyType::ShopHardCoin; }
  [[nodiscard]] static const char* TitleKey(CurrencyType type) { return IsGems(type) ? "ERROR_NOT_ENOUGH_GEMS" : "ERROR_NOT_ENOUGH_GOLD"; }

 protected:
  void OnAwake() override;
  void OnInitialize() override;
  void Deinitialize() override;

 private:
  int mainClick_ = 0;
};

}  // namespace client::metagame
