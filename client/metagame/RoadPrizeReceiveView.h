#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/cards/MetagameCard.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/NewRewardView.h"
#include "client/metagame/XpRoadView.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ComponentRegistry;
}

namespace client::metagame {

// The explosions of one card position, one per rarity.
class RewardExplosions : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> explosionCommon, explosionEpic, explosionRare, explosionLegendary;
  [[nodiscard]] engine::ParticleSystem* ForRarity(MetagameCard::CardRarity rarity) const;
};

// Receives a prize of the experience road: reveals gold, gems or one card, or lets the player
// pick one of two cards, claims it on the backend, then brings the card to the centre and shows
// the OK button. A chest goes to the chest opening service instead.
class RoadPrizeReceiveView : public MainMenuPopUp {
 public:
  struct LocalizedTexts {
    std::string sreenCardChoice = "TROPHY_REWARD_SCREEN_CARD_CHOICE";
    std::string sreenCardChoiceTitle = "TROPHY_REWARD_SCREEN_TITLE";
  };
  struct ViewLocalizedTexts {
    RoadView::ERoad road = RoadView::ERoad::XP;
    LocalizedTexts texts;
  };
  enum class CardSlot : int { None = -1, Left = 0, Right = 1, Single = 2 };

  // The backend claim, retried: `choice` is the chosen card-reward id of a card choice, none for
  // a single prize. `done` runs once with whether it succeeded. Tests replace it.
  using Claim = std::function<void(const std::string& rewardId, const std::optional<std::string>& choice, std::function<void(bool)> done)>;
  static Claim& ClaimCall();

  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::Button> _okButton;
  engine::Ref<engine::SceneObject> _showCardPosition;
  engine::Ref<DropShadowText> _titleText;
  // The reveals of the left, right and single cards and the taps on them.
  engine::Ref<UINewReward> _leftCard;
  engine::Ref<UINewReward> _rightCard;
  engine::Ref<UINewReward> _singleCard;
  engine::Ref<engine::Button> _leftCardButton;
  engine::Ref<engine::Button> _rightCardButton;
  engine::Ref<engine::Button> _singleCardButton;
  engine::Ref<engine::Animator> animator;
  float TimeToShowSelectedCard = 0.3f;
  std::string _enterCardChoice = "EnterCardChoice";
  std::string _enterSingleChoice = "EnterSingleChoice";
  std::string _idle = "Idle";
  bool MODE_DEBUG = false;
  // The experience road's titles; the list is not authored in prefabs.
  std::vector<ViewLocalizedTexts> texts{ViewLocalizedTexts{}};
  engine::Ref<RewardExplosions> particlesLeft;
  engine::Ref<RewardExplosions> particlesRight;
  engine::Ref<RewardExplosions> particlesSingle;

  void OpenCardChoice(RoadView* road, MetagameCard* left, MetagameCard* right, const std::string& rewardId);
  void OpenCardChoice(RoadView* road, const backend::RoadRewardData& rewardData);
  void ConfigurePrizeType(const backend::RoadRewardData& rewardData);
  void ConfigureGold(std::int32_t amount);
  void ConfigureGems(std::int32_t amount);
  void ConfigureSingleCard(MetagameCard* card);
  void ConfigureInfoLeft(MetagameCard* card);
  void ConfigureInfoRight(MetagameCard* card);
  // The choice card's tap.
  void SetParticlesSingle(MetagameCard::CardRarity rarity) { SetParticles(CardSlot::Single, rarity); }
  void SetParticlesLeft(MetagameCard::CardRarity rarity) { SetParticles(CardSlot::Left, rarity); }
  void SetParticlesRight(MetagameCard::CardRarity rarity) { SetParticles(CardSlot::Right, rarity); }
  // Plays the left and right explosions.
  void PlayParticles();
  [[nodiscard]] engine::ParticleSystem* Explosion(CardSlot card) const;
  void OnCardSelected(CardSlot card);
  // Claims the single prize; the single card's tap.
  void OnCardReadyToBeClaimed();
  void CenterSelectedCard();
  void ClosePopUp() override;

  // View hooks, public for the tests.
  using UIView::OnClosed;
  using UIView::OnOpen;
  void OnInitialize() override;
  void OnOpen() override;
  void OnClosed() override;

  [[nodiscard]] const std::optional<backend::RoadRewardData>& Reward() const { return reward_; }
  [[nodiscard]] const std::string& RewardId() const { return rewardId_; }
  [[nodiscard]] const std::string& CardId(CardSlot card) const;
  [[nodiscard]] CardSlot Selected() const { return selected_; }
  [[nodiscard]] bool IsClaiming() const { return claiming_; }
  [[nodiscard]] const std::string& CurrentBool() const { return currentBool_; }
  [[nodiscard]] bool IsCentring() const { return centring_.IsRunning(); }

 private:
  void Reveal(UINewReward* reveal, MetagameCard* card, std::string& id);
  void SetParticles(CardSlot card, MetagameCard::CardRarity rarity);
  void ShowCards(bool choice);
  void LockChoice(bool locked);
  // Sends the claim with both cards locked; success keeps them locked and centres `selected`,
  // failure lets the player pick again.
  void SendClaim(const std::optional<std::string>& choice, const char* success, CardSlot selected);
  void OpenPopUp();
  // A prize with nothing to show here: the road, hidden for it, shows again.
  void ShowRoadAgain();
  [[nodiscard]] std::string TitleOf(bool choice) const;
  [[nodiscard]] UINewReward* RevealOf(CardSlot card) const;
  engine::Routine CentreRoutine();
  engine::Routine OkButtonRoutine();

  std::optional<backend::RoadRewardData> reward_;
  std::string rewardId_;
  RoadView* road_ = nullptr;
  CardSlot selected_ = CardSlot::None;
  CardSlot ignored_ = CardSlot::None;
  std::string currentBool_ = "EnterSingleChoice";
  std::string leftId_, rightId_, singleId_;
  bool refreshCards_ = false;
  bool claiming_ = false;
  bool chosen_ = false;
  engine::Ref<engine::ParticleSystem> explosions_[3];
  engine::RoutineHandle centring_;
  engine::RoutineHandle okButton_;
};

void RegisterRoadPrizeReceiveComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame
