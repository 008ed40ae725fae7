#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/cards/MetagameCard.h"
#include "client/metagame/CheckPositionOptimizationObject.h"
#include "client/metagame/NotificationIconView.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/AssetId.h"

namespace client::metagame {

class CardView;

// The widget's state in the deck builder.
enum class CardUIState : int { Idle = 0, Selected = 1, WaitingEquip = 2, Hidden = 3, Equipping = 4 };

// The badge that replaces the copies bar's arrow at the maximum card level.
class UIMaxLevel : public engine::Component {
 public:
  engine::Ref<engine::Image> background;
  std::string commonBackground, rareBackground, epicBackground, legendaryBackground;

  // Any value outside the four rarities leaves the image.
  void Configure(MetagameCard::CardRarity rarity);
};

// The copies bar under a card: copies owned against copies needed for the next level, with a
// filling animation. A needed count of -1 means no target: the text shows the count alone and
// the fill is left alone. With a target of 0 or less the bar is full from one copy on.
class CardExperienceBar : public engine::Component {
 public:
  // Scaled horizontally by the fill fraction.
  engine::Ref<engine::SceneObject> fillBar;
  engine::Ref<engine::Image> arrowImage;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::CanvasGroup> lockedCanvasGroup;
  engine::Ref<DropShadowText> lockedText;
  float fillTime = 0.5f;
  engine::Ref<DropShadowText> xPText;
  // The fill bar's image; the fill bar's own when not set.
  engine::Ref<engine::Image> fillImage;
  std::string fullBarSprite, defaultBarSprite, fullArrowSprite, defaultArrowSprite;
  engine::Ref<engine::Animator> _animator;
  std::string canLevelUpParameter = "CanLevelUp";
  engine::Ref<UIMaxLevel> uiMaxLevel;
  std::string addExperience = "UI_Card_AddExperience";

  static constexpr const char* Fill1Cards = "Fill1Cards";
  static constexpr const char* Fill3Cards = "Fill3Cards";
  static constexpr const char* Fill5Cards = "Fill5Cards";
  static constexpr const char* Fill7Cards = "Fill7Cards";

  // Hides the max-level badge; fill 0.
  void Initialize();
  void Initialize(CardView& cardView);
  // The reward forms: bound to a card without a widget.
  void Initialize(MetagameCard* card);
  void ShouldShowMaxLevel(bool show);
  void Configure(std::int32_t current, std::int32_t needed, bool animate);
  void Configure(const CardExperienceBar& other);
  void SetBarFill(std::int32_t xp);
  // The reward reveal's form: the fill animation picked by the copies gained.
  void ConfigureForChest(std::int32_t current, std::int32_t needed, bool animate);
  // The bar empties after a level-up.
  void OnCardLevelUp();
  engine::RoutineHandle FillBarAnimated(std::int32_t xp, bool extended);
  void CancelFillAnimation(std::int32_t xp);
  void SetExperienceBarEnabled(bool value, bool animated);
  void ShowBarLocked(bool value);
  void SetText(const std::string& text);
  void Hide();
  void StopAllSFX();
  void StopAnimator();
  void EnableAnimator();
  // The reward reveal's wait for n copies.
  [[nodiscard]] static float GetFillTimebyCardsCount(std::int32_t n);
  // Picks the fill boolean and fill time for n copies gained.
  void SetCurrentAnimationFill(std::int32_t n);
  void SetFillTime(float seconds) { fillTime = seconds; }
  [[nodiscard]] float GetFillTime() const { return fillTime; }

  [[nodiscard]] float GetFill() const;
  [[nodiscard]] std::int32_t GetCurrentXp() const { return _currentXPValue; }
  [[nodiscard]] std::int32_t GetNeededXp() const { return _neededXp; }
  [[nodiscard]] const std::string& GetCurrentFillBool() const { return fillBool_; }
  [[nodiscard]] bool IsFilling() const { return static_cast<bool>(fill_); }
  [[nodiscard]] bool MaxLevelShown() const;
  [[nodiscard]] CardView* ReferenceCard() const { return referenceCard.Get(); }

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  [[nodiscard]] bool HasTarget() const { return _neededXp != -1; }
  [[nodiscard]] float Fraction(std::int32_t xp, bool clamp) const;
  [[nodiscard]] bool Reached(std::int32_t xp) const;
  [[nodiscard]] bool AtMaxLevel() const;
  [[nodiscard]] engine::Image* BarImage() const;
  void SetFill(float fraction);
  void ShowCount(std::int32_t count);
  void CopiesReached(bool value);
  void ChestCopiesReached(bool value);
  void FillBoolsOff();
  void PlayAddSound();
  engine::Routine Fill(std::int32_t xp, bool extended);
  engine::Routine Fade(float goal);

  engine::Ref<CardView> referenceCard;
  MetagameCard* card_ = nullptr;
  std::int32_t _currentXPValue = 0;
  std::int32_t _neededXp = -1;
  std::string fillBool_;
  engine::RoutineHandle fill_;
  engine::RoutineHandle fade_;
};

// The widget that shows one card anywhere in the menu: icon, rarity frame, level, lock, the
// copies bar, the deck builder's selection and equip states, and the new-card badge.
class CardView : public engine::Component {
 public:
  using Callback = std::function<void(CardView*)>;

  // Display parts.
  engine::Ref<engine::SceneObject> content;
  engine::Ref<engine::SceneObject> selectedPanel;
  engine::Ref<CardExperienceBar> experienceBar;
  engine::Ref<engine::Image> Icon;
  engine::Ref<engine::Image> rarityBackground;
  engine::Ref<engine::Image> frame;
  std::string commonFrame = "CardFrameCommon", rareFrame = "CardFrameRare", epicFrame = "CardFrameEpic",
              legendaryFrame = "CardFrameLegendary";
  engine::Ref<engine::Image> cardSlot;
  std::string emptySlotSprite, equippedSlotSprite;
  engine::Ref<DropShadowText> levelText;
  engine::Ref<engine::Button> btnSelect;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Canvas> parentCanvas;
  engine::Ref<engine::CanvasGroup> levelCanvasGroup;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<NotificationIconView> newStuffNotificationIconView;
  engine::Ref<engine::SceneObject> genericNotificationPosition;
  engine::Ref<CheckPositionOptimizationObject> optimizationObject;
  engine::Ref<engine::ParticleSystem> commonEquipParticles, rareEquipParticles, epicEquipParticles, legendaryEquipParticles;

  // One of the slots of the deck being built: never shows the new-card badge.
  bool isBuildView = false;
  // The level text keeps its authored look.
  bool _isTrophyRoadCard = false;
  float appearTime = 0.4f;
  std::string equipAnimation = "Equip", waitingEquipAnimation = "WaitingEquip", idleAnimation = "Idle";

  // Binding and appearance.
  void Initialize();
  void Configure(MetagameCard* card);
  void SetRarity(MetagameCard::CardRarity rarity);
  void SetLevel(std::int32_t level);
  void SetIcon(const std::string& sprite);
  void SetTowerRarityBackground(const std::string& sprite);
  void SetMetagameCard(MetagameCard* card) { card_ = card; }
  void SetPosition(std::int32_t position) { _position = position; }
  void ConfigureCallbacks(Callback select, Callback equip, Callback unequip, Callback info);
  void ConfigureSelectedClick(Callback select) { onSelect_ = std::move(select); }
  void ShowCard(bool interactable);
  void HideCard();
  void SetLockedState(bool grayScale);
  void SetLocked(bool grayScale);
  void SetUnlocked();
  void RefreshView();
  void CheckShowNotification();
  void HideNotificationImmediate();
  [[nodiscard]] bool HasEnoughCardPiecesToUpgrade() const;
  [[nodiscard]] bool HasEnoughGoldToUpgrade() const;
  [[nodiscard]] bool CanUpgradeCard() const;

  // Selection and equipping.
  void SetState(CardUIState state);
  void SetVisible(bool visible);
  void SetSelected(bool selected);
  void ToggleSelect();
  void OnEquipClick();
  void OnUnequipClick();
  void OnInfoClick();
  void Equip(CardView& source);
  void SetEquipped(bool inDeck);
  void ClearSlot();
  void PlayEquipAnimation();
  void CheckPosition(float topLimitY, float bottomLimitY);
  void AppearCard();
  void Deinitialize();

  [[nodiscard]] bool IsEmpty() const { return assetGuid_.Value == 0; }
  [[nodiscard]] bool IsEquipped() const { return _equipped; }
  [[nodiscard]] bool IsSelected() const { return _state == CardUIState::Selected; }
  [[nodiscard]] std::int32_t Level() const { return _level; }
  [[nodiscard]] std::int32_t Position() const { return _position; }
  [[nodiscard]] MetagameCard::CardType CardType() const { return cardType_; }
  [[nodiscard]] MetagameCard::CardRarity Rarity() const { return rarity_; }
  [[nodiscard]] MetagameCard::CardCategory Category() const { return category_; }
  [[nodiscard]] CardView* SourceCard() const { return _source.Get(); }
  [[nodiscard]] CardUIState State() const { return _state; }
  [[nodiscard]] lockstep::AssetId AssetGuid() const { return assetGuid_; }
  [[nodiscard]] MetagameCard* GetMetagameCard() const { return card_; }
  [[nodiscard]] NotificationIconView* GetNotification() const { return newStuffNotificationIconView.Get(); }
  [[nodiscard]] engine::SceneObject* GetNotificationPosition() const { return genericNotificationPosition.Get(); }
  [[nodiscard]] CheckPositionOptimizationObject* GetOptimizationObject() const { return optimizationObject.Get(); }
  [[nodiscard]] bool GetIsTrophyRoadCard() const { return _isTrophyRoadCard; }
  [[nodiscard]] bool GetMetagameCardIsLocked() const { return card_ != nullptr && card_->locked; }
  [[nodiscard]] bool IsVisible() const { return _visible; }
  [[nodiscard]] bool HasAppeared() const { return _appeared; }
  [[nodiscard]] engine::SceneObject* GetRectTransform() const;
  [[nodiscard]] CardExperienceBar* GetExperienceBar() const { return experienceBar.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override { Deinitialize(); }
  void Update() override;
  void OnDisable() override { appearing_ = false; }

 private:
  void ApplyRarityColor();
  [[nodiscard]] const std::string& FrameOf(MetagameCard::CardRarity rarity) const;
  // One frame of the appear animation; false once it has ended.
  bool StepAppear();

  lockstep::AssetId assetGuid_{};
  MetagameCard::CardType cardType_ = MetagameCard::CardType::None;
  MetagameCard::CardRarity rarity_ = MetagameCard::CardRarity::COMMON;
  MetagameCard::CardCategory category_ = MetagameCard::CardCategory::BARRACK;
  MetagameCard* card_ = nullptr;
  std::int32_t _level = 1;
  std::int32_t _position = 0;
  bool _equipped = false;
  CardUIState _state = CardUIState::Idle;
  bool _selected = false;
  bool _visible = true;
  bool _appeared = false;
  bool initialized_ = false;
  int selectListener_ = 0;
  bool hasSelectListener_ = false;
  engine::Ref<CardView> _source;
  Callback onSelect_, onEquip_, onUnequip_, onInfo_;
  // The canvas added while waiting to be equipped.
  engine::Ref<engine::Canvas> waitingCanvas_;
  // The appear animation, stepped by frame: a routine per card scrolled into view would allocate.
  bool appearing_ = false;
  float appearElapsed_ = 0;
};

}  // namespace client::metagame
