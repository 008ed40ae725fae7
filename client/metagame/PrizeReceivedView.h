/*
 * Declares a prize pop-up and the card widget it is built from. PrizeReceivedView holds three
 * CardChoiceCards, one for each side of a choice and one for a single reward, and a card reports a
 * pick by passing itself to its SelectCallback, the same shape as OnCardSelected takes. Claims go
 * through the pair of functions behind Calls(), while the shop entries carry a skipBackend flag.
 * The reward data, the reward id, the picked card and the claiming_ and closed_ flags are members
 * of the view, so its steps share them from opening to closing.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/backend/Results.h"
#include "client/backend/RoadRecords.h"
#include "client/cards/MetagameCard.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/NewRewardView.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"
#include "platform/web/Future.h"

namespace client::metagame {

// One card of a prize pop-up: the reward widget, its rarity glow and selection burst, and the
// button that picks it.
class CardChoiceCard : public engine::Component {
 public:
  using SelectCallback = std::function<void(CardChoiceCard*)>;

  engine::Ref<UINewReward> _newReward;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::Button> _selectButton;
  bool changePosition = false;
  bool alternativeIdle = false;
  engine::Ref<engine::SceneObject> StartPosition;
  // Two parallel sets of four glows, one object per rarity, with a separate set for spells;
  // ConfigureGlow therefore takes the card type as well as the rarity.
  engine::Ref<engine::SceneObject> GlowCommon, GlowRare, GlowEpic, GlowLegendary;
  engine::Ref<engine::SceneObject> GlowCommonSpell, GlowRareSpell, GlowEpicSpell, GlowLegendarySpell;
  engine::Ref<engine::ParticleSystem> explosionCommon, explosionRare, explosionEpic, explosionLegendary;

  void Initialize();
  void ConfigureSelectedClick(SelectCallback callback);
  void ConfigureGlow(MetagameCard::CardRarity rarity, MetagameCard::CardType cardType);
  void SetParticles(MetagameCard::CardRarity rarity);
  void PlaySelectionParticles();
  void PlaySelectedAnimation();
  void PlayIgnoredAnimation();
  void ResetToIdle();
  void HideCards();
  void OnSelect();
  // Null when no reward widget is bound, so callers have to check it.
  [[nodiscard]] UINewReward* GetReward() const { return _newReward.Get(); }
  // Returns a reference to the member, so a later SetID changes what the caller sees; copy it to
  // keep the old id.
  [[nodiscard]] const std::string& GetID() const { return _cardID; }
  void SetID(std::string id) { _cardID = std::move(id); }
  [[nodiscard]] bool GetShouldChangePosition() const { return changePosition; }
  [[nodiscard]] engine::ParticleSystem* GetSelectionParticles() const { return _selectionParticles.Get(); }
  // A card without a button counts as not selectable, and the null test has to come first because
  // the second half dereferences the button.
  [[nodiscard]] bool IsSelectable() const { return _selectButton.Get() != nullptr && _selectButton->interactable; }

 private:
  void SetBool(const char* name, bool value);

  std::string _cardID;
  // Receives the card itself, so one handler can serve both sides and tell them apart by pointer.
  SelectCallback _onSelectClick;
  engine::Ref<engine::ParticleSystem> _selectionParticles;
  int selectClick_ = 0;
};

// The pop-up that presents one trophy-road reward and claims it, or lets the player keep one of
// two cards and claims that one; a chest goes to the chest opening service instead. Also shows
// bought shop items without a claim.
class PrizeReceivedView : public MainMenuPopUp {
 public:
  using PrizeType = std::int32_t;
  // The claims, retried; tests replace them.
  struct Backend {
    // Carries the picked card's id beside the reward id and an amount, where claimSingle is handed
    // the whole reward record.
    std::function<web::Future<backend::ClaimRewardResult>(const std::string& rewardId, std::int32_t amount, const std::string& cardId)>
        claimChoice;
    std::function<web::Future<backend::ClaimRewardResult>(const std::string& rewardId, const backend::TrophyRoadRewardData& data)>
        claimSingle;
  };
  // Returns a mutable reference from a static method, so replacing a function here changes it for
  // each view in the process, and a test has to put the old one back.
  static Backend& Calls();

  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::Button> _okButton;
  engine::Ref<engine::SceneObject> _showCardPosition;
  engine::Ref<DropShadowText> _titleText;
  engine::Ref<CardChoiceCard> _leftCard, _rightCard, _singleCard;
  engine::Ref<engine::Animator> _animator;
  float TimeToShowSelectedCard = 0.3f;
  std::string _enterCardChoice = "EnterCardChoice";
  std::string _enterSingleChoice = "EnterSingleChoice";
  std::string _idle = "Idle";

  // A single trophy-road reward of any type but a card choice.
  void OpenCardChoice(const backend::TrophyRoadRewardData& reward);
  // A choice between two cards for the reward with that id.
  void OpenCardChoice(MetagameCard* leftCard, MetagameCard* rightCard, const std::string& rewardId);

  // Shop presentations: no claim.
  web::Future<web::Unit> ConfigureSingleReward(MetagameCard* card, bool skipBackend);
  void ConfigureSoftCoinReward(std::int32_t gold, bool skipBackend);
  void ConfigureHardCoinReward(std::int32_t gems, bool skipBackend);
  void ConfigureSummonScrollsReward(std::int32_t scrolls, bool skipBackend);
  void ConfigureEventTickets(std::int32_t tickets, bool skipBackend);

  void ClosePopUp() override;
  // Called by the entering animation: claims a single reward.
  void OnCardReadyToBeClaimed();
  void CenterSelectedCard();
  void PlayParticles();
  void SetHashBoolAnimation();
  void SetSkipBackend(bool value) { _skipBackend = value; }
  // Constant false, so code that depends on it stays off in every build.
  [[nodiscard]] static bool GetDebugActive() { return false; }

  void OnCardSelected(CardChoiceCard* widget);

  // Empty as long as no reward record is stored; test it before reading the value.
  [[nodiscard]] const std::optional<backend::TrophyRoadRewardData>& GetData() const { return _data; }
  [[nodiscard]] const std::string& GetCurrentRewardId() const { return currentRewardId; }
  [[nodiscard]] CardChoiceCard* GetSelectedCard() const { return _selectedCard.Get(); }
  [[nodiscard]] const std::string& GetCurrentHash() const { return _currentHash; }
  // Reads the routine handle instead of a separate flag, so it turns false by itself when the
  // routine ends or is stopped.
  [[nodiscard]] bool IsPresenting() const { return presentation_.IsRunning(); }
  [[nodiscard]] bool CardWasSelected() const { return _cardWasSelected; }

 protected:
  void OnAwake() override;
  void BeforeShow() override;
  void OnClosedPopUp() override;

 private:
  enum class Currency { Gold, Gems, Scrolls, Tickets };
  void PresentCurrency(Currency currency, std::int32_t amount);
  void PrepareShopCurrency(bool skipBackend);
  web::Future<web::Unit> ConfigureSingleCard(MetagameCard* card);
  void ConfigureSide(CardChoiceCard* side, MetagameCard* card, bool last);
  void ShowOnly(bool choice);
  void OpenView();
  void SetAnimatorBool(const std::string& name, bool value);
  void OnChoiceClaimed(CardChoiceCard* picked, CardChoiceCard* other, MetagameCard* card);
  void OnSingleClaimed();
  void StartPresentation();
  engine::Routine PresentSelected();
  engine::Routine ShrinkTitle(float duration);
  engine::Routine GrowOkButton(float duration);
  void SetTitle(const char* key);

  std::optional<backend::TrophyRoadRewardData> _data;
  std::string currentRewardId;
  // Plain pointers, unlike the Ref members: the view does not own these cards and cannot notice
  // when one is destroyed, so they must outlive its use of them.
  MetagameCard* _leftMetagameCard = nullptr;
  MetagameCard* _rightMetagameCard = nullptr;
  engine::Ref<CardChoiceCard> _selectedCard, _ignoredCard;
  MetagameCard* _selectedMetagameCard = nullptr;
  std::string _currentHash;
  bool _needsRefreshCards = false;
  bool _skipBackend = false;
  std::int32_t singleGold = 0, singleGems = 0, singleTicket = 0, singleSummonScroll = 0;
  bool _cardWasSelected = false;
  bool claiming_ = false;
  // Starts true, so a view that has not been opened yet counts as closed.
  bool closed_ = true;
  // Handle of the running presentation, kept so that it can be queried through IsPresenting.
  engine::RoutineHandle presentation_;
  int okClick_ = 0;
};

}  // namespace client::metagame
