#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/RoadRecords.h"
#include "client/metagame/CardView.h"
#include "client/metagame/UIChestToClaim.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Particles.h"
#include "platform/engine/ui/Elements.h"

namespace engine {
class ComponentRegistry;
}

namespace client::metagame {

// What every prize view inside a trophy slot can do.
class TrophyRoadSlotPrize : public engine::Component {
 public:
  virtual void Hide();
  virtual void SetColor(engine::Color color) = 0;
  // The card widgets open the card information view.
  static void OnCardPressed(CardView* cardView);
};

// An amount of one currency: "x " + amount.
class TrophyRoadSlotPrizeCurrency : public TrophyRoadSlotPrize {
 public:
  engine::Ref<DropShadowText> amountText;
  std::vector<engine::Ref<engine::Image>> imagesInSlot;

  void Show(std::int32_t amount);
  void SetColor(engine::Color color) override;
};

// One card prize, shown in the widget of the card's type.
class TrophyRoadSlotPrizeSingleCard : public TrophyRoadSlotPrize {
 public:
  engine::Ref<DropShadowText> singleCardAmount;
  engine::Ref<CardView> heroCardViewSingle, towerCardViewSingle, powerCardViewSingle;

  void Show(const backend::TrophyRoadRewardData& reward);
  void SetColor(engine::Color color) override;
  [[nodiscard]] CardView* GetSingleCard() const { return _cardSingle.Get(); }
  [[nodiscard]] const std::string& GetSingleCardID() const { return _singleCardID; }

 private:
  engine::Ref<CardView> _cardSingle;
  std::string _singleCardID;
};

// Two cards of which the player keeps one: option 0 on the right (front), option 1 on the left (back).
class TrophyRoadSlotPrizeCardChoice : public TrophyRoadSlotPrize {
 public:
  engine::Ref<DropShadowText> lefCardAmount, rightCardAmount;
  engine::Ref<CardView> heroCardViewFront, towerCardViewFront, powerCardViewFront;
  engine::Ref<CardView> heroCardViewBack, towerCardViewBack, powerCardViewBack;

  void Show(const backend::TrophyRoadRewardData& reward);
  void SetColor(engine::Color color) override;
  // Renews each shown card's reward stamp with its option id (a card can sit in several slots).
  void StampCards();
  [[nodiscard]] CardView* GetLeftCard() const { return _cardLeft.Get(); }
  [[nodiscard]] CardView* GetRightCard() const { return _cardRight.Get(); }
  [[nodiscard]] const std::string& GetLeftCardID() const { return _leftCardID; }
  [[nodiscard]] const std::string& GetRightCardID() const { return _rightCardID; }

 private:
  engine::Ref<CardView> _cardRight, _cardLeft;
  std::string _rightCardID, _leftCardID;
  std::optional<backend::TrophyRoadRewardData> _currentReward;
};

// A chest prize in a chest widget of its own.
class TrophyRoadSlotPrizeChest : public TrophyRoadSlotPrize {
 public:
  engine::Ref<UIChestToClaim> chestPrize;

  void Configure(const backend::TrophyRoadRewardData& reward, bool readyToClaim, bool claimed, UIChestToClaim::ClaimCallback callback);
  void OnOpen();
  void SetClaimed();
  void OnPrizeClaimed();
  void SetColor(engine::Color color) override;
  [[nodiscard]] int GetChestType() const;
};

// One step's reward on the trophy road: the trophies it needs, the prize, whether it is reached,
// and a claim button while it is ready. The claim hands the reward to the road through the hub.
class TrophyRoadPrizeSlot : public engine::Component {
 public:
  enum class SlotPrizeType : std::int32_t {
    CardChoice = 0, HardCoin = 1, ChestsRewards = 2, SoftCoin = 3, CardReward = 4, StarReward = 5, SummonScrolls = 6, EventTicket = 7
  };
  enum class State : std::int32_t { NotInteractable = 0, ReadyToClaim = 1, Claimed = 2 };
  enum class AnimatorState : std::int32_t { Hidden = 0, Idle = 1, Start = 2, Claim = 3 };
  static constexpr const char* SlotPrizeObjectName = "SlotPrize";

  // The member named exactly by the text; none for any other text.
  [[nodiscard]] static std::optional<SlotPrizeType> ParseType(const std::string& text);

  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::ParticleSystem> _toClaimPS;
  float alpha = 1;
  engine::Ref<engine::Image> backgroundImage, blackBackgroundImage;
  engine::Ref<DropShadowText> requiredTrophiesText;
  std::vector<engine::Ref<engine::Image>> _imagesInSlot;
  engine::Ref<engine::SceneObject> flag;
  engine::Ref<engine::Button> claimPrizeButton;
  engine::Ref<engine::SceneObject> trophyClaimedImage;
  engine::Ref<engine::SceneObject> slotBottom, slotTop, prizeContainer;
  engine::Ref<engine::SceneObject> chestTemplate, goldTemplate, ticketsTemplate, summonScrollsTemplate, gemsTemplate, cardChoiceTemplate,
      singleCardTemplate;
  engine::Color _slotDarkerColor{0.5f, 0.5f, 0.5f, 1};
  bool shouldDebug = false;

  void Initialize();
  void Refresh(backend::TrophyRoadData& step);
  void SetSlotArenaType(const std::string& sprite);
  void EnableBackgroundImage(bool on);
  void OnOpen();
  void OnClose() { SetAppeared(false); }
  void HideSlot() { PlayAnimatorState(AnimatorState::Hidden); }
  void EnterSlotAnimation(bool instantly);
  void CheckPosition(float topY);
  void CheckPositionOutOfBounds(float topY, float bottomY);

  void OnClaimPrizePressed();
  void OnClaimPrizePressed(const backend::ChestRewardData& /*chest*/, bool /*openInstantly*/) { OnClaimPrizePressed(); }
  void OnPrizeClaimed();
  void SetClaimed() { SetState(State::Claimed); }
  void SetState(State state);
  void SetRequiredTrophies(std::int32_t n);
  void PlayClaimPS();

  [[nodiscard]] SlotPrizeType GetSlotType() const { return _type; }
  [[nodiscard]] State GetState() const { return _State; }
  [[nodiscard]] AnimatorState GetAnimatorState() const { return _animatorState; }
  [[nodiscard]] bool IsClaimed() const { return _claimed; }
  [[nodiscard]] bool GetIsReadyToClaim() const { return _State == State::ReadyToClaim; }
  [[nodiscard]] bool HasAppeared() const { return _appeared; }
  [[nodiscard]] bool IsChestReward() const { return _isChestReward; }
  [[nodiscard]] std::int32_t GetRequiredTrophies() const { return requiredTrophies; }
  [[nodiscard]] const std::optional<backend::TrophyRoadRewardData>& GetReward() const { return _currentReward; }
  [[nodiscard]] engine::SceneObject* GetRectTransform() const { return Owner(); }
  [[nodiscard]] CardView* GetSingleCard() const;
  [[nodiscard]] CardView* GetLeftCard() const;
  [[nodiscard]] int GetChestType() const;
  [[nodiscard]] static MetagameCard::CardType GetCardTypeFromMetagameCard(const MetagameCard& card) { return card.cardType(); }
  [[nodiscard]] static bool GetDebugActive() { return false; }
  // The prize view shown for the slot's type; none before one is needed.
  [[nodiscard]] TrophyRoadSlotPrize* GetPrizeView() const;

 protected:
  void OnDisable() override { HideSlot(); }

 private:
  void SetType(backend::TrophyRoadRewardData& reward);
  void SetSlotColorByTrophies();
  void CheckIsClaimed();
  void ConfigureChestPrize(const backend::TrophyRoadRewardData& reward);
  void PlayAnimatorState(AnimatorState state);
  void SetAppeared(bool value);
  void PlayClaimAnimation();
  void StopClaimPS();
  template <class T>
  T* Create(engine::Ref<T>& view, const engine::Ref<engine::SceneObject>& source);

  SlotPrizeType _type = SlotPrizeType::CardChoice;
  State _State = State::NotInteractable;
  AnimatorState _animatorState = AnimatorState::Hidden;
  bool animatorStatePlayed_ = false;
  std::int32_t requiredTrophies = 0;
  std::optional<backend::TrophyRoadRewardData> _currentReward;
  bool _hasEnoughTrophies = false;
  bool _claimed = false;
  bool _isChestReward = false;
  bool _appeared = false;
  bool _hasPrizeView = false;
  engine::Ref<TrophyRoadSlotPrizeChest> _chest;
  engine::Ref<TrophyRoadSlotPrizeCurrency> _gold, _gems, _tickets, _summonScrolls;
  engine::Ref<TrophyRoadSlotPrizeCardChoice> _cardChoice;
  engine::Ref<TrophyRoadSlotPrizeSingleCard> _singleCard;
  int claimClick_ = 0;
};

// The authored fields of the trophy prize slots, the prize pop-up, the arena unlock and the
// arena information views.
void RegisterTrophyPrizeComponents(engine::ComponentRegistry& registry);

}  // namespace client::metagame
