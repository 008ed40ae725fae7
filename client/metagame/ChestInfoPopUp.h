#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/backend/ChestRecords.h"
#include "client/metagame/ChestInfoRows.h"
#include "client/metagame/ChestSlotView.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/UIClock.h"
#include "client/ui/UIProgressBar.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// The drop-probability pages: <base>/chest/<language>/index.html. The language is one path
// segment of letters, digits and "-" ("en" for anything else), percent-encoded; only http and
// https addresses are opened, through the device.
struct ChestProbabilityPage {
  // The base address, a setting of the build; trailing slashes are dropped.
  static std::string& BaseAddress();
  [[nodiscard]] static std::string LanguageSegment(std::string_view languageCode);
  [[nodiscard]] static std::string Address(std::string_view base, std::string_view languageCode);
  // False (and logged) for an address that is not a plain http or https one, or without an engine.
  static bool Open(const std::string& url);
};

// Shows what a chest holds before it is opened: name and picture, the cards in total and per
// rarity, the random rarities, the currencies and, for the bravery chest, the matches still
// needed or the time until it can be opened. The claim button opens the chest through the
// caller's callback; the chances button opens the probability page.
class UIChestInfo : public MainMenuPopUp {
 public:
  // The chest art, as the chest slot widget numbers it.
  enum class ChestArt : int { Silver = 0, Golden = 1, Magical = 2, Bravery = 3, LevelUp = 4, RoyalGold = 5, RoyalSilver = 6, RoyalBronze = 7 };
  using OpenCallback = IChestSlotView::ClaimCallback;
  using CardRarity = ::MetagameCard::CardRarity;
  static constexpr const char* ClaimKey = "CHEST_INFO_CLAIM_BUTTON";
  static constexpr const char* LockedKey = "BUTTON_LOCKED";
  static constexpr const char* RightNow = "Right now";
  static constexpr float PictureFadeTime = 0.2f;

  engine::Ref<DropShadowText> title;
  engine::Ref<UIProgressBar> progressBar;
  engine::Ref<engine::Button> claimButton;
  engine::Ref<engine::Button> chancesButton;
  engine::Ref<DropShadowText> buttonClaimText;
  engine::Ref<DropShadowText> currencyCostText;
  std::vector<engine::Ref<UIRarity>> rarityCards;
  engine::Ref<UIRarity> allCards;
  std::vector<engine::Ref<UIRarity>> extraRarityCards;
  engine::Ref<engine::SceneObject> extraRarityCardsParent;
  engine::Ref<engine::SceneObject> extraRarityCardsRect;
  engine::Ref<engine::SceneObject> content;
  engine::Ref<UIRewardCurrency> uiRewardCurrency;
  engine::Ref<UIRewardCurrency> uiRewardCurrencySecondary;
  std::string disabledMaterial;
  // The object of the chest picture, a chest slot (IChestSlotView).
  engine::Ref<engine::SceneObject> chest;
  engine::Ref<engine::SceneObject> allCommonCardsMsg;
  engine::Ref<engine::SceneObject> regularRectTransform;
  engine::Ref<engine::SceneObject> braveryRectTransform;
  engine::Ref<engine::SceneObject> containerRectTransform;
  engine::Ref<engine::SceneObject> infoContainer;
  engine::Ref<UIClock> clock;
  engine::Ref<DropShadowText> dailyText;
  engine::Ref<DropShadowText> dailyOpenText;
  engine::Ref<engine::Image> swordsImage;
  engine::Ref<engine::Image> currencyCostIcon;
  std::string yellowButtonSprite;
  std::string greenButtonSprite;
  // The menu's grey material.
  std::string grayScaleMaterial;

  void Configure(const backend::ChestRewardData& chestRewardData, OpenCallback callback, bool isBravery, bool isLocked,
                 bool ignoreStarsAndTime);
  void Show() override;
  void Hide(bool immediate) override;
  void OnClosePressed() override;
  // Binds the claim and chances buttons (each only when present) to this pop-up alone.
  void SubscribeButton();
  void SetButtonColorGreen();
  void SetButtonColorYellow();
  void OnClaimPressed();
  void OnChancesPressed();
  void ConfigureClaimButton(bool isBravery, bool isLocked, bool ignoreStarsAndTime);
  void ConfigureProgressBar();

  [[nodiscard]] static const char* ChestNameKey(const std::string& type);
  [[nodiscard]] static std::string GetChestName(const std::string& type);
  [[nodiscard]] static std::optional<ChestArt> ArtOf(const std::string& type);

  [[nodiscard]] engine::Button* GetClaimButton() const { return claimButton.Get(); }
  [[nodiscard]] UIClock* GetClock() const { return clock.Get(); }
  [[nodiscard]] engine::Image* GetCurrencyCostIcon() const { return currencyCostIcon.Get(); }
  [[nodiscard]] DropShadowText* GetCurrencyCostText() const { return currencyCostText.Get(); }
  [[nodiscard]] DropShadowText* GetClaimButtonText() const { return buttonClaimText.Get(); }
  [[nodiscard]] ChestArt GetChestArt() const { return art_; }
  [[nodiscard]] const backend::ChestRewardData& GetChestReward() const { return chestReward_; }

 protected:
  void OnAwake() override;
  void OnOpened() override;
  void OnClosedPopUp() override;

 private:
  void SetChestArt(ChestArt art);
  void ConfigureBraveryLayout();
  void RebuildLayouts();
  void PlaceContainer(const engine::SceneObject* from);
  [[nodiscard]] IChestSlotView* Picture() const;

  backend::ChestRewardData chestReward_;
  OpenCallback callback_;
  ChestArt art_ = ChestArt::Silver;
  int claimClick_ = 0;
  int chancesClick_ = 0;
};

}  // namespace client::metagame
