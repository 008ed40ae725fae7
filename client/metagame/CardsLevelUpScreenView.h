#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/backend/Results.h"
#include "client/cards/MetagameCard.h"
#include "client/metagame/CardStatIcon.h"
#include "client/metagame/CardView.h"
#include "client/ui/Fades.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/units/ConfigurationValue.h"

namespace client::metagame {

class NotEnoughCurrencyPopUp;

// The celebration screen that levels a card up: sends the request, then plays the charge, the
// explosion and the copies bar, reveals the statistics before and after, and waits for OK. A tap
// during the animation jumps to its end.
class CardsLevelUpScreenView : public engine::Component {
 public:
  // One statistic of the preview and whether the next level changes it.
  struct CustomStat {
    sim::ConfigurationValue value;
    bool hasLeveledUp = false;
  };
  struct Sounds {
    std::string particles, explosion, start, background;
  };

  // Statistics the screen never shows.
  static constexpr const char* Excluded[] = {"UNIT_SPEED", "UNIT_ATTACK_SPEED", "DAMAGE_TYPE"};
  // The card animation's normalised time a skip jumps to.
  static constexpr float SkipNormalizedTime = 0.63f;

  std::vector<engine::Ref<StatInfoIcon>> _statsToShow;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::CanvasGroup> _panelCanvasGroup;
  engine::Ref<engine::Button> _okButton;
  float _timeToDelayIcons = 0.2f;
  engine::Ref<CardView> _selectedCardHero, _selectedCardTower, _selectedCardPower;
  engine::Ref<CardExperienceBar> _experienceBar;
  engine::Ref<engine::Animator> cardAnimator;
  std::string _idleAnimation = "Idle";
  std::string _levelUpAnimation = "LevelUp";
  engine::Ref<CustomAnimatorEvents> _customAnimatorEvents;
  engine::Color _glowFrameCommonColor{1, 1, 1, 1}, _glowFrameEpicColor{1, 1, 1, 1}, _glowFrameRarityColor{1, 1, 1, 1},
      _glowFrameLegendaryColor{1, 1, 1, 1};
  engine::Ref<engine::Image> _glowFrameHero, _glowFrameColorTower, _glowFrameColorPower, _glowIconFront;
  std::string spellGlow, heroGlow, towerGlow;
  // Back and front overlays and the concentric rays of each rarity.
  engine::Ref<engine::SceneObject> commonBack, commonFront, epicBack, epicFront, rareBack, rareFront, legendaryBack,
      legendaryFront;
  engine::Ref<engine::ParticleSystem> commonRays, epicRays, rareRays, legendaryRays;
  engine::Ref<engine::Text> _cardNameTitle, _cardRarityTitle;
  engine::Ref<engine::SceneObject> _rectTransformToRebuild;
  // Optional: the screen's show and hide animation.
  engine::Ref<engine::Animator> animator;
  Sounds sfx;
  // Sends the level-up of the card with that backend id; its answer is to reach OnLevelUpSuccess or
  // OnLevelUpFailed. Empty: the retried backend call.
  std::function<void(const std::string& cardId)> levelUpRequest;
  // The explosion and charge effects of each rarity.
  engine::Ref<engine::ParticleSystem> explosionCommon, explosionEpic, explosionRare, explosionLegendary;
  engine::Ref<engine::ParticleSystem> chargeCommon, chargeEpic, chargeRare, chargeLegendary;

  void Initialize();
  void ShowLevelUpScreen(CardView& cardView);
  // The developer form: no request and no statistic rows; the animation starts at once.
  void ShowLevelUpScreenDEBUG(CardView& cardView);
  void HideLevelUpScreen(bool instantly);
  void OnOkButtonClicked();
  void RefreshCardsAvailableList(CardView& cardView);
  void RefreshAllCardsAvailableList(const std::vector<CardView*>& allCards);
  [[nodiscard]] engine::SceneObject* GetConfirmButton() const;

  void OnLevelUpSuccess(const backend::LevelUpData& levelUpData);
  // A refused request: short gold shows the not-enough-currency pop-up; the screen closes.
  void OnLevelUpFailed(const backend::ErrorData& error);
  void CardReadyToExplode();
  void OnSkip(MetagameCard& card);

  // The preview's statistics in shown order: the rank, the changed ones, the unchanged ones.
  [[nodiscard]] static std::vector<CustomStat> OrderedStats(const MetagameCard& card);
  void ConfigureCardStats(MetagameCard& card);
  void ShowCardStats(float delay);

  [[nodiscard]] bool IsOpen() const { return _isOpen; }
  [[nodiscard]] bool SkipAuthorized() const { return _skipAuthorized; }
  [[nodiscard]] bool HasExploded() const { return _exploded; }
  [[nodiscard]] bool IsAnimating() const { return static_cast<bool>(levelUpRoutine_); }
  [[nodiscard]] std::int32_t StatCount() const { return statCount; }
  [[nodiscard]] std::int32_t StatCountToShow() const { return statCountToShow; }
  [[nodiscard]] CardView* Card() const { return _card.Get(); }
  [[nodiscard]] engine::ParticleSystem* Charge() const { return charge_.Get(); }
  [[nodiscard]] engine::ParticleSystem* Explosion() const { return explosion_.Get(); }
  [[nodiscard]] const std::vector<MetagameCard*>& CardsAvailableToLevelUp() const { return _cardsAvailableToLevelUp; }
  [[nodiscard]] const std::vector<CustomStat>& Stats() const { return stats_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void SendLevelUpRequest(const std::string& cardId);
  // The upgrade's analytics reports; a failure is reported and the screen goes on.
  static void ReportUpgrade(const backend::LevelUpData& data, const MetagameCard* card);
  void SetParticles(MetagameCard::CardRarity rarity);
  void ConfigureInfo(CardView& cardView);
  void StopEffects();
  void SetOkScale(float scale);
  void RebuildLayout();
  [[nodiscard]] float ChargeDuration() const;
  engine::Routine LevelUpRoutine(MetagameCard* card);

  std::vector<MetagameCard*> _cardsAvailableToLevelUp;
  std::vector<CustomStat> stats_;
  engine::Ref<CardView> _card;
  engine::Ref<engine::ParticleSystem> explosion_, charge_, rays_;
  bool _skipAuthorized = false;
  bool _exploded = false;
  bool _isOpen = false;
  bool initialized_ = false;
  std::int32_t statCount = 0;
  std::int32_t statCountToShow = 0;
  engine::RoutineHandle levelUpRoutine_;
  int okListener_ = 0;
  int explodeListener_ = 0;
};

}  // namespace client::metagame
