#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/backend/CardRecords.h"
#include "client/cards/MetagameCard.h"
#include "client/metagame/CardView.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/RarityVisuals.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"
#include "platform/web/Future.h"

namespace client::metagame {

class UINewReward;

// Whitens a reveal card and, for a maxed card, turns it into its gold worth.
class CardToGoldVFX : public engine::Component {
 public:
  static constexpr const char* EffectAmount = "_EffectAmount";
  static constexpr const char* LegendarySfx = "UI_Chest_Reward_Legendary";

  float timeToTransform = 0.3f;
  // A material of the library; its "_EffectAmount" whitens the card.
  std::string FlatGlowMaterial;
  engine::Ref<UINewReward> rewardCard;
  engine::Ref<engine::Image> frameImage;
  engine::Ref<engine::Image> topBrightImage;
  std::string spellTopSprite, nonSpellTopSprite;
  engine::Ref<engine::ParticleSystem> impactPS, anticipationPS;

  void Initialize();
  void PreConfigure(bool skip);
  void Configure(MetagameCard::CardType cardType, std::int32_t goldPerCopy, std::int32_t copiesAmount);
  void PlayTransformToGold();
  void PlayLegendaryVFX();
  static void PlayLegendarySfx();

  [[nodiscard]] std::int32_t GoldToShow() const { return goldToShow_; }
  [[nodiscard]] float EffectValue() const;
  [[nodiscard]] bool IsPlaying() const { return routine_.IsRunning(); }

 protected:
  void OnDestroy() override;

 private:
  engine::Routine Whiten(float goal);
  engine::Routine TransformToGold();
  engine::Routine Legendary();
  void SetEffect(float value);
  void SetTopAlpha(float alpha);

  std::int32_t goldToShow_ = 0;
  engine::RoutineHandle routine_;
};

// The large card of one received reward: gold, gems, summon scrolls, event tickets or copies of a
// card, with an experience bar that fills from the old to the new amount. One widget is reused for
// a sequence of rewards.
class UINewReward : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  // The reward kinds a currency reveal uses, numbered as the prize slots number them.
  enum class PrizeKind : std::int32_t { HardCoin = 1, SoftCoin = 3, SummonScrolls = 6, EventTicket = 7 };
  struct Sounds {
    std::string rewardAddCopy, rewardCommon, rewardEpic, rewardRare, rewardLegendary, rewardAddGold, rewardSpawnOnlyIcon,
        rewardSpawn;
  };
  static constexpr const char* SummonRiftChosenState = "NewRewardSummonRiftChosen";
  // The authored reveal states, played beside the bools when the animator has them; the icon
  // state's end event is "OnShowOnlyIconAnimationFinished".
  static constexpr const char* ShowState = "Show";
  static constexpr const char* ShowIconState = "ShowIcon";
  static constexpr const char* IconFinishedEvent = "OnShowOnlyIconAnimationFinished";

  engine::Ref<DropShadowText> title, category, rarity, level, amount, amountNew, newCardText;
  engine::Ref<engine::Image> frame, background, mask, portrait, rewardIcon, towerBackground, lvlBarGlowIcon;
  std::string spellBackground, commonBackground, commonRewardIcon;
  std::string lvlBarGlowGoldSprite, lvlBarGlowGemsSprite, lvlBarGlowScrollSprite, lvlBarGlowTicketSprite, lvlBarGlowStarSprite,
      lvlBarGlowArrowSprite;
  engine::Ref<CardExperienceBar> experienceBar;
  engine::Ref<CardToGoldVFX> cardToGoldVFX, legendaryCardVFX;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::LayoutElement> layoutElement;
  Sounds sfx;
  // The idle effects by rarity.
  engine::Ref<engine::ParticleSystem> idleCommon, idleEpic, idleRare, idleLegendary;
  // The menu's shared sprites (frames, currency cards and masks).
  MetagameUIAssets uiAssets;
  std::function<void()> OnBarFillCompleted;

  virtual void Initialize();
  virtual void Show(bool onlyIcon, bool openedInstantly);
  virtual void Hide(bool onlyIcon);
  virtual void HideInstantly();
  virtual void ResetCard();
  virtual void StopParticles() {}
  virtual void OnShowOnlyIconAnimationFinished();
  virtual void OnSummonHide();
  void OnAnimationEvent(const std::string& function) override;

  void ConfigureGold(std::int32_t amount, bool skipGoldVFXpreConfig);
  void ConfigureGem(std::int32_t amount);
  void ConfigureScroll(std::int32_t amount);
  void ConfigureEventTickets(std::int32_t amount);
  void Configure(const backend::CardData& cardData, MetagameCard& metagameCard, bool forceNew);
  // A road's card-choice prize: the card reward of the card (cached, else fetched), `goldAmount`
  // gold per surplus copy. Done once configured, or once a missing reward or card was reported.
  web::Future<web::Unit> ConfigureCardChoice(MetagameCard* metagameCard, std::int32_t goldAmount,
                                             std::function<void()> onConfigureEnd);
  [[nodiscard]] const std::optional<backend::CardsRewards>& GetCardReward() const { return cardReward_; }

  void PlayShowOnlyIconTrophyRoadAnimation();
  void PlaySummonRiftAnimation(MetagameCard::CardRarity rarity);
  void CancelAnimation();
  void CompleteBar();
  void PlayShowSFX();
  void PlayRaritySFX();
  void SetMuteSfx(bool value) { mute_ = value; }
  void SetIgnoreLayout(bool value);
  void SetFrameNativeSize() {}
  void ShowParticleIdle();
  void PlayShowOnlyIconAnimation();
  // Stops the four idle effects, clearing them.
  void StopAllParticles();

  [[nodiscard]] engine::Animator* GetAnimator() const { return animator.Get(); }
  [[nodiscard]] MetagameCard::CardRarity GetRarity() const { return rarity_; }
  [[nodiscard]] static float GetFillTimeByCardCount(std::int32_t count) { return CardExperienceBar::GetFillTimebyCardsCount(count); }
  [[nodiscard]] bool IsOnHideAnimation() const;
  [[nodiscard]] bool IsBusy() const { return busy_; }
  [[nodiscard]] bool IsMuted() const { return mute_; }
  [[nodiscard]] bool ShouldPlayCardToGold() const { return shouldPlayCardToGoldVFX_; }
  [[nodiscard]] bool IsLegendaryCard() const { return isLegendaryCard_; }
  [[nodiscard]] std::int32_t CurrentXp() const { return currentXP_; }
  [[nodiscard]] std::int32_t NeedXp() const { return needXP_; }
  [[nodiscard]] const std::string& Identity() const { return identity_; }
  [[nodiscard]] engine::ParticleSystem* CurrentIdle() const { return idle_.Get(); }
  [[nodiscard]] bool WasOpenedInstantly() const { return wasOpenedInstantly_; }

  static constexpr const char* PrimaryColors[] = {"#8BE8F6", "#A9FF4A", "#FE8DFF", "#F2BC12"};
  static constexpr const char* SecondaryColors[] = {"#C5EFFF", "#EDFFAA", "#FCDEFF", "#FFE183"};
  [[nodiscard]] static engine::Color ParseColor(const std::string& html);
  [[nodiscard]] static std::string RarityWord(MetagameCard::CardRarity rarity);
  [[nodiscard]] static std::string CategoryWord(MetagameCard::CardType type);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  bool rarityPlaying_ = false;
  bool isLegendaryCard_ = false;
  engine::RoutineHandle reveal_;

 private:
  void ConfigureCurrency(PrizeKind kind, std::int32_t amount);
  // Title, portrait, frame, rarity and category texts, reveal rarity, background, mask, icon.
  void ApplyCardLook(MetagameCard& card);
  void ConfigureConversion(MetagameCard& card, std::int32_t goldPerCopy, std::int32_t copies);
  void FinishCardChoice(MetagameCard* card, const std::optional<backend::CardsRewards>& reward, std::int32_t goldAmount,
                        const std::function<void()>& onConfigureEnd);
  void ChooseIdle(MetagameCard::CardRarity rarity);
  void SetLook(bool show, bool icon);
  engine::Routine Reveal();
  engine::Routine AfterCancel();
  engine::Routine AfterComplete();
  engine::Routine RaritySoundEnd(float seconds);

  std::string identity_;
  MetagameCard::CardRarity rarity_ = MetagameCard::CardRarity::COMMON;
  std::int32_t currentXP_ = 0;
  std::int32_t needXP_ = -1;
  bool shouldPlayCardToGoldVFX_ = false;
  bool wasOpenedInstantly_ = false;
  bool mute_ = false;
  bool busy_ = false;
  bool rarityPlayed_ = false;
  bool initialized_ = false;
  engine::Ref<engine::ParticleSystem> idle_;
  std::optional<backend::CardsRewards> cardReward_;
  engine::RoutineHandle raritySound_;
  engine::RoutineHandle delayed_;
};

// The summon draw's reveal: a legendary card adds its own animation and particle effect.
class UiNewRewardSummonRift : public UINewReward {
 public:
  // Bool "Show".
  engine::Ref<engine::Animator> summonLegendaryFx;
  engine::Ref<engine::ParticleSystem> fxPS;
  bool forceLegendarySFX = false;

  void Initialize() override;
  void Show(bool onlyIcon, bool openedInstantly) override;
  void Hide(bool onlyIcon) override;
  void HideInstantly() override;
  void ResetCard() override;
  void StopParticles() override;
  void OnShowOnlyIconAnimationFinished() override;
  void OnSummonHide() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LegendaryShown(bool value);
  void StopFx();
  engine::Routine PlayFxSoon();

  engine::RoutineHandle fx_;
};

}  // namespace client::metagame
