#pragma once

#include "client/metagame/TabUIView.h"
#include "client/ui/DropShadowText.h"

namespace client::metagame {

// The shop sections the menu scrolls to.
enum class ShopSection { None, Coins, Gems, SummonScrolls, SpecialOffer };

// The shop tab until the shop is built: a heading and a line saying the shop is not open yet.
// It sells nothing, so every section is empty; the scroll requests are recorded.
class StandInShopView : public TabUIView {
 public:
  static constexpr const char* TitleKey = "SHOP_TITLE";
  static constexpr const char* NotOpenKey = "SHOP_NOT_OPEN";

  engine::Ref<DropShadowText> title;
  engine::Ref<DropShadowText> message;
  // The purchases are never loaded from the backend.
  bool apiInitialized = false;

  // Called by the home view: fills the heading and the line.
  void Init();
  void SetCoinsPosition(bool animated) { Record(ShopSection::Coins, animated); }
  void SetGemsPosition(bool animated) { Record(ShopSection::Gems, animated); }
  void SetSummonScrollPosition(bool animated) { Record(ShopSection::SummonScrolls, animated); }
  void SetSpecialOfferPosition(bool animated) { Record(ShopSection::SpecialOffer, animated); }
  // No offer of any section is visible.
  [[nodiscard]] bool IsEmpty() const { return true; }

  [[nodiscard]] ShopSection LastSection() const { return lastSection_; }
  [[nodiscard]] bool LastAnimated() const { return lastAnimated_; }
  [[nodiscard]] int InitCount() const { return initCount_; }

 private:
  void Record(ShopSection section, bool animated) {
    lastSection_ = section;
    lastAnimated_ = animated;
  }

  ShopSection lastSection_ = ShopSection::None;
  bool lastAnimated_ = false;
  int initCount_ = 0;
};

}  // namespace client::metagame
