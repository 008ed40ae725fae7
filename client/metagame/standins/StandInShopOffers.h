#pragma once

#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace client::metagame {

// The home view's strip of shop offers until the shop is built: it holds no offer, so every
// pack is empty and none was bought; the purchase pop-ups asked for are recorded and not shown.
class StandInShopOffers : public engine::Component {
 public:
  bool hasInitialized = false;

  void Initialize() { hasInitialized = true; }
  void OnDeinitialize() { hasInitialized = false; }
  void Show() { shown_ = true; }
  void Hide() { shown_ = false; }

  void ShowBuyStarterPackPopUp() { asked_.emplace_back("StarterPack"); }
  void ShowBuyHardCurrencyPopUp() { asked_.emplace_back("HardCurrency"); }
  void ShowBuyArenaPackPopUp() { asked_.emplace_back("ArenaPack"); }
  void ShowBuySoftCurrencyPopUp() { asked_.emplace_back("SoftCurrency"); }

  [[nodiscard]] bool StarterPackIsEmpty() const { return true; }
  [[nodiscard]] bool ArenaPackIsEmpty() const { return true; }
  [[nodiscard]] bool SpecialOfferIsEmpty() const { return true; }
  [[nodiscard]] bool HasBoughtStarterPack() const { return false; }
  [[nodiscard]] bool HasBoughtArenaPack() const { return false; }
  [[nodiscard]] bool HasBoughtHardCurrency() const { return false; }
  [[nodiscard]] bool HasBoughtSoftCurrency() const { return false; }

  [[nodiscard]] bool IsShown() const { return shown_; }
  [[nodiscard]] const std::vector<std::string>& AskedPopUps() const { return asked_; }

 private:
  bool shown_ = false;
  std::vector<std::string> asked_;
};

}  // namespace client::metagame
